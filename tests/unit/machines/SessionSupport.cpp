// The loopback server and test environment of the session tests, built
// into this executable too: the machine tests below drive real sessions
// through the manager exactly as those tests do.
#include "../core/CoreTestEnv.cpp"
#include "../core/LoopbackFtpServer.cpp"
