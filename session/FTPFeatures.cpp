// Server features: the reply to FEAT, read after the login, and the
// switch to UTF-8 names (OPTS UTF8 ON) that a server offering UTF8 gets.
// A server that refuses FEAT is used as before: names as they come (shown
// as UTF-8 when they are, else as Latin-1), folders listed by LIST. Names
// keep their bytes either way: what is sent back is what the server sent.
#include "session/FTPFeatures.h"

#include <cctype>

#include "actions/FTPAction.h"
#include "session/FTPRemoteManager.h"

namespace {

using enum res::EState;

std::string UpperWord(const std::string& strLine) {
  size_t i = 0;
  while (i < strLine.size() && strLine[i] == ' ') ++i;
  std::string strWord;
  for (; i < strLine.size() && strLine[i] != ' '; ++i)
    strWord.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(strLine[i]))));
  return strWord;
}

}  // namespace

CFTPServerFeatures CFTPServerFeatures::FromReply(const std::vector<std::string>& lines, uint16_t nCode) {
  CFTPServerFeatures features;
  if (nCode != 211) return features;
  features.m_bKnown = true;
  for (const std::string& strLine : lines) {
    // "211-Features:" and "211 End" carry the code; features begin with a blank.
    if (strLine.empty() || strLine[0] != ' ') continue;
    const std::string strWord = UpperWord(strLine);
    if (strWord == "UTF8") features.m_bUtf8 = true;
    if (strWord == "MLST" || strWord == "MLSD") features.m_bMlsd = true;
    if (strWord == "MDTM") features.m_bMdtm = true;
    if (strWord == "SIZE") features.m_bSize = true;
    if (strWord == "EPSV") features.m_bEpsv = true;
    if (strWord == "REST") {
      std::string strRest = strLine;
      for (char& c : strRest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (strRest.find("STREAM") != std::string::npos) features.m_bRestStream = true;
    }
  }
  return features;
}

bool CFTPRemoteManager::UsesMlsd() const { return m_features.m_bMlsd && m_connection.m_bUseMlsd; }

void CFTPRemoteManager::ReplyFeatures(CFTPActionConnect* pAction, const std::vector<std::string>& lines,
                                      uint16_t nCode, void (*fnNext)(CFTPRemoteManager&, CFTPActionConnect*)) {
  switch (pAction->m_nState) {
    case STATE_FEAT:
      m_features = CFTPServerFeatures::FromReply(lines, nCode);
      if (m_features.m_bUtf8) {
        if (SendCommand(CMD_OPTS, "UTF8 ON")) Enter(*this, pAction, STATE_OPTS_UTF8);
        return;
      }
      fnNext(*this, pAction);
      return;
    case STATE_OPTS_UTF8:
      // A server that lists UTF8 speaks it (RFC 2640) whether or not it
      // takes the switch; some (pyftpdlib) answer "501 Invalid argument".
      m_bUtf8Names = true;
      if (nCode < 200 || nCode > 299)
        LogText("The server refused OPTS UTF8 ON; it lists UTF8, so names are read as UTF-8.");
      fnNext(*this, pAction);
      return;
    default:
      FailAction(RESULT_FAILED, nCode, lines);
      return;
  }
}
