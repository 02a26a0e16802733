// The command line of ftpprobe's session mode:
//
//   ftpprobe [options] ftp[es|s]://[user[:password]@]host[:port][/folder] [COMMAND [ARGS]... [-- COMMAND ...]]
//
// Options and commands live in one table (CProbeTable) so that further
// command sets (transfers, for example) add their own rows without
// touching the parser. Parsing checks everything it can before a
// connection is made: a bad command line never reaches a server.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "profile/FTPConnectionSettings.h"

class CProbeRun;

// The parts of an ftp:// address. User, password and folder are
// percent-decoded; the host is taken as written (IPv6 brackets removed).
struct CProbeUrl {
  std::string m_strScheme = "ftp";  // "ftp", "ftpes" (explicit TLS) or "ftps" (implicit TLS)
  std::string m_strHost;
  uint32_t m_nPort = 21;
  bool m_bPortGiven = false;
  std::string m_strUser;      // empty when the address names none
  std::string m_strPassword;  // never printed
  bool m_bUserGiven = false;
  bool m_bPasswordGiven = false;
  std::string m_strFolder;  // initial folder as the server gets it; "" = none
};

// The host address field a site would hold for the address: "ftp://host"
// (plain FTP only; with bTryTls the bare host, which tries AUTH TLS),
// "ftpes://host" or "ftps://host", with ":port" when the address gave one.
std::string SiteHostAddress(const CProbeUrl& url, bool bTryTls);

// Parses an ftp://, ftpes:// or ftps:// address. On failure strError says why without
// repeating the password.
bool ParseProbeUrl(const std::string& strUrl, CProbeUrl& url, std::string& strError);
// Decodes %XX sequences; false for a malformed one.
bool PercentDecode(const std::string& strIn, std::string& strOut);

// One command of the session with its arguments.
struct CProbeCommandLine {
  std::string m_strName;
  std::vector<std::string> m_arrArgs;
};

// Everything the command line chose.
struct CProbeSetup {
  std::string m_strUrl;
  CProbeUrl m_url;
  bool m_bPassive = false;       // firewall type 5
  uint16_t m_nFirewallType = 0;  // 0 = no firewall
  std::string m_strProxyHost;
  uint32_t m_nProxyPort = 21;
  std::string m_strProxyUser;
  std::string m_strProxyPassword;
  bool m_bProxyGiven = false;
  bool m_bTryTls = false;        // ftp:// tries AUTH TLS, plain when refused
  std::string m_strTrust;        // --trust: SHA-256 fingerprint accepted ("AB:CD:...")
  std::string m_strTrustFile;    // --trust-file: the file of trusted certificates
  bool m_bLog = false;
  bool m_bStatus = false;
  std::string m_strAnswer = "yes";
  uint32_t m_nTimeoutSeconds = 600;
  std::string m_strStopAt;        // press Stop when a status text holds this
  std::string m_strDisconnectAt;  // stop by disconnecting when a status text holds this
  // Idle timeout, keep-alive and MLSD, as the program's connection
  // settings file holds them (--settings, then --idle-timeout,
  // --keep-alive and --no-mlsd in the order given).
  CFTPConnectionSettings m_connection;
  // Values of options that command sets add (name without "--" to value;
  // a flag option stores "1").
  std::map<std::string, std::string> m_mapExtra;
  std::vector<CProbeCommandLine> m_arrCommands;
};

// An option row. A flag takes no value; others take the next argument.
struct CProbeOption {
  std::string m_strName;       // with the leading "--"
  std::string m_strValueName;  // "" for a flag
  std::string m_strHelp;
  // Stores the value; returns an error text, or "" when the value is fine.
  std::function<std::string(CProbeSetup& setup, const std::string& strValue)> m_fnApply;
};

// A command row.
struct CProbeCommand {
  std::string m_strName;
  std::string m_strArgs;  // for the usage text, e.g. "PATH NEWNAME"
  size_t m_nMinArgs = 0;
  size_t m_nMaxArgs = 0;
  std::string m_strHelp;
  // Checks the arguments before anything is connected ("" = fine).
  std::function<std::string(const std::vector<std::string>& args)> m_fnCheck;
  // Runs the command in a connected session; true when every request of
  // it succeeded.
  std::function<bool(CProbeRun& run, const std::vector<std::string>& args)> m_fnRun;
};

class CProbeTable {
 public:
  CProbeTable();  // the general options of session mode

  void AddOption(CProbeOption option);
  void AddCommand(CProbeCommand command);
  // Values accepted by --answer (message boxes take yes|no; command sets
  // may add the answers of their own questions).
  void AddAnswers(const std::vector<std::string>& arrAnswers);
  // Lines printed at the end of the usage text (notes of command sets).
  void AddNote(const std::string& strNote) { m_arrNotes.push_back(strNote); }

  const CProbeOption* FindOption(const std::string& strName) const;
  const CProbeCommand* FindCommand(const std::string& strName) const;
  bool IsAnswer(const std::string& strAnswer) const { return m_setAnswers.count(strAnswer) != 0; }

  // Parses argv[1..] of session mode. On failure strError holds the
  // message for stderr (the caller exits with status 2).
  bool Parse(const std::vector<std::string>& arrArgs, CProbeSetup& setup,
             std::string& strError) const;

  std::string Usage() const;

 private:
  std::string CheckSetup(const CProbeSetup& setup) const;

  std::vector<CProbeOption> m_arrOptions;
  std::vector<CProbeCommand> m_arrCommands;
  std::set<std::string> m_setAnswers;
  std::vector<std::string> m_arrNotes;
};

// Remote paths on the command line are relative to the login folder. This
// strips trailing "/" (reporting whether there was one) and refuses a
// leading "/". strError is set on failure.
bool NormaliseRemotePath(const std::string& strIn, std::string& strOut, bool& bTrailingSlash,
                         std::string& strError);
