/*
 * Converts each distinct text once under a mutex; entries are never erased, and unordered_map
 * keeps references to them valid when it rehashes.
 */
#include "foundation/text/sjis_literal.h"

#include <mutex>
#include <unordered_map>

#include "platform/text/sjis.h"

namespace common {

const std::string& SJ(const char* utf8) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, platform::text::Utf8ToSjis(utf8)).first;
    return it->second;
}

}  // namespace common
