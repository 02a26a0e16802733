// Helpers shared by the platform tests.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* pName, const char* pValue) : m_strName(pName) {
    if (const char* pOld = std::getenv(pName)) m_old = pOld;
    if (pValue)
      ::setenv(pName, pValue, 1);
    else
      ::unsetenv(pName);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_strName.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_strName.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_strName;
  std::optional<std::string> m_old;
};
