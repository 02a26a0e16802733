// A temporary folder for the copier's tests, removed with its content.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qctest {

// Creates a uniquely named folder under the system's temporary path and keeps it for the object's
// lifetime; tests fill it through paths relative to its root.
class CTempTree {
 public:
  CTempTree() {
    std::string strTemplate = (std::filesystem::temp_directory_path() / "qc-test-XXXXXX").string();
    m_root = ::mkdtemp(strTemplate.data());
  }
  ~CTempTree() {
    // make every folder writable again so that the tree can be removed
    std::error_code ec;
    // The walk enters a folder only at the next increment, so one left at mode 0300 can be listed
    // by then. Links are skipped because chmod would change their target.
    for (auto it = std::filesystem::recursive_directory_iterator(m_root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(m_root, ec);
  }
  const std::filesystem::path& Root() const { return m_root; }

  void File(const std::string& strRel, const std::string& strContent) const {
    std::filesystem::create_directories((m_root / strRel).parent_path());
    std::ofstream(m_root / strRel, std::ios::binary) << strContent;
  }
  void Folder(const std::string& strRel) const { std::filesystem::create_directories(m_root / strRel); }

 private:
  std::filesystem::path m_root;
};

// Reads to the end of the stream without asking for a size, so a /proc file reporting 0 bytes
// still yields its content; one that cannot be opened gives an empty string.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qctest
