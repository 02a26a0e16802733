/*
 * Keeps one process-wide map from site handle to the last host label noted for it, with a single
 * mutex around every read and write; entries are never erased.
 */
#include "actions/FTPSiteLabels.h"

#include <mutex>
#include <unordered_map>

namespace {

struct CLabelBook {
  std::mutex mutex;
  std::unordered_map<CFTPSiteHandle, std::string> labels;
};

CLabelBook& Book() {
  // Never destroyed: sessions may still note a label while the process
  // ends.
  static CLabelBook* pBook = new CLabelBook;
  return *pBook;
}

}  // namespace

void NoteSiteLabel(CFTPSiteHandle hSite, const std::string& strLabel) {
  if (!hSite || strLabel.empty()) return;
  CLabelBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  book.labels[hSite] = strLabel;
}

std::string SiteLabelOf(CFTPSiteHandle hSite) {
  if (!hSite) return std::string();
  CLabelBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mutex);
  const auto it = book.labels.find(hSite);
  // The returned string is built before the lock is released, so later writes cannot affect it.
  return it == book.labels.end() ? std::string() : it->second;
}
