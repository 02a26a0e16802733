// The loopback servers of the folder tree's window tests serve the paste
// tests too (pyftpdlib with a user login, vsftpd anonymous and writable).
#include "tests/ui/tree/RealFtpServer.cpp"  // NOLINT(bugprone-suspicious-include)
