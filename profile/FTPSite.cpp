#include "profile/FTPSite.h"

#include "platform/Time.h"
#include "profile/FTPArchive.h"

const CFTPClassInfo CFTPSite::s_classInfo = {"CFTPSite", 2};

CFTPSite::CFTPSite() : m_timeCreated(plat::GetCurrentTime()) {}

CFTPSite::CFTPSite(const std::string& strLabel, const std::string& strHostAddress,
                   bool bInsideFirewall, const std::string& strUserID,
                   const std::string& strPassword, const std::string& strLoginFolder,
                   uint32_t nPort, const std::string& strComments)
    : m_strLabel(strLabel),
      m_strHostAddress(strHostAddress),
      m_strUserID(strUserID),
      m_strPassword(strPassword),
      m_bAnonymous(false),
      m_timeCreated(plat::GetCurrentTime()),
      m_nPort(nPort),
      m_strLoginFolder(strLoginFolder),
      m_strComments(strComments),
      m_bInsideFirewall(bInsideFirewall) {}

CFTPSite::CFTPSite(const std::string& strLabel, const std::string& strHostAddress,
                   bool bInsideFirewall, const std::string& strLoginFolder, uint32_t nPort,
                   const std::string& strComments)
    : m_strLabel(strLabel),
      m_strHostAddress(strHostAddress),
      m_bAnonymous(true),
      m_timeCreated(plat::GetCurrentTime()),
      m_nPort(nPort),
      m_strLoginFolder(strLoginFolder),
      m_strComments(strComments),
      m_bInsideFirewall(bInsideFirewall) {}

std::string CFTPSite::GetUserID() const { return m_bAnonymous ? ANONYMOUS_USER : m_strUserID; }

std::string CFTPSite::GetPassword(const std::string& strEmail) const {
  return m_bAnonymous ? strEmail : m_strPassword;
}

void CFTPSite::Store(CFTPArchiveWriter& ar) const {
  ar.WriteString(m_strLabel);
  ar.WriteString(m_strHostAddress);
  ar.WriteString(m_strUserID);
  ar.WriteObscuredString(m_strPassword);
  ar.WriteBool(m_bAnonymous);
  ar.WriteTime(m_timeCreated);
  ar.WriteDWord(m_nPort);
  ar.WriteString(m_strLoginFolder);
  ar.WriteString(m_strComments);
  ar.WriteBool(m_bInsideFirewall);
}

void CFTPSite::Load(CFTPArchiveReader& ar, uint16_t nSchema) {
  if (nSchema != 1 && nSchema != 2) throw CFTPArchiveException("unknown schema of CFTPSite");
  m_strLabel = ar.ReadString();
  m_strHostAddress = ar.ReadString();
  m_strUserID = ar.ReadString();
  m_strPassword = ar.ReadObscuredString();
  m_bAnonymous = ar.ReadBool();
  m_timeCreated = ar.ReadTime();
  m_nPort = ar.ReadDWord();
  m_strLoginFolder = ar.ReadString();
  m_strComments = ar.ReadString();
  m_bInsideFirewall = nSchema >= 2 ? ar.ReadBool() : false;
}
