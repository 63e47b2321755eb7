#include "vq/message.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "vq/string.hpp"

#ifndef VQHOST_CATALOG_DIR
#define VQHOST_CATALOG_DIR "catalog"
#endif

namespace mirel_core {

BaseMsgID::BaseMsgID(std::string catalog, std::string key, std::vector<Arg> args)
    : catalog_(std::move(catalog)), key_(std::move(key)), args_(std::move(args)) {}

std::u16string BaseMsgID::getArgAsUString(std::size_t i) const {
    const Arg& arg = getArg(i);
    if (const auto* n = std::get_if<std::int64_t>(&arg))
        return xqs::string::cvt_string_ustring(std::to_string(*n), false);
    if (const auto* s = std::get_if<std::string>(&arg)) return xqs::string::cvt_string_ustring(*s, false);
    return std::get<std::u16string>(arg);
}

}  // namespace mirel_core

namespace {

using Texts = std::map<std::pair<std::string, std::string>, std::u16string>;

struct Catalogs {
    std::mutex mutex;
    bool loaded = false;
    bool unavailable = false;
    Texts fromFiles;
    Texts fromTests;
};

Catalogs& catalogs() {
    // Never destroyed: messages may be built while other static objects go away.
    static auto* c = new Catalogs();
    return *c;
}

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

void loadFile(const std::filesystem::path& file, Texts& into) {
    const std::string catalog = "Vornix:" + file.stem().string();
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        const auto eq = content.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(content.substr(0, eq));
        if (key.empty()) continue;
        into[{catalog, key}] = xqs::string::cvt_string_ustring(trim(content.substr(eq + 1)), false);
    }
}

// An installed host keeps its catalogs in share/vqhost/catalog beside its lib folder; one in its
// build tree reads them from the sources.
std::filesystem::path catalogFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&catalogFolder), &info) != 0 && info.dli_fname) {
        std::error_code ec;
        const std::filesystem::path installed =
            std::filesystem::path(info.dli_fname).parent_path() / ".." / "share" / "vqhost" / "catalog";
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return VQHOST_CATALOG_DIR;
}

// Caller holds the mutex. A missing folder leaves the catalogs empty: every lookup then answers
// the identifier, which is what a host without its resources shows too.
void loadOnce(Catalogs& c) {
    if (c.loaded) return;
    c.loaded = true;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(catalogFolder(), ec)) {
        if (entry.path().extension() == ".catalog") loadFile(entry.path(), c.fromFiles);
    }
}

// Replaces each {n} whose n names an argument; anything else is copied as written.
std::u16string substitute(const std::u16string& text, const mirel_core::BaseMsgID& id) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            while (j < text.size() && text[j] >= u'0' && text[j] <= u'9' && j - i <= 6) {
                index = index * 10 + static_cast<std::size_t>(text[j] - u'0');
                ++j;
            }
            if (j > i + 1 && j < text.size() && text[j] == u'}' && index < id.getNumArgs()) {
                out += id.getArgAsUString(index);
                i = j + 1;
                continue;
            }
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

}  // namespace

std::u16string vqsvGetMessageFromMessageIDAsUString(const mirel_core::BaseMsgID& id, bool /*flag*/) {
    std::u16string text;
    {
        Catalogs& c = catalogs();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.unavailable) throw std::runtime_error("the message catalogs are unavailable");
        loadOnce(c);
        const std::pair<std::string, std::string> where{id.getCatalog(), id.getKey()};
        auto found = c.fromTests.find(where);
        if (found == c.fromTests.end()) {
            found = c.fromFiles.find(where);
            if (found == c.fromFiles.end())
                return xqs::string::cvt_string_ustring(id.getCatalog() + ":" + id.getKey(), false);
        }
        text = found->second;
    }
    return substitute(text, id);
}

namespace vqhost {

void setCatalogText(const std::string& catalog, const std::string& key, const std::u16string& text) {
    Catalogs& c = catalogs();
    std::lock_guard<std::mutex> lock(c.mutex);
    loadOnce(c);
    c.fromTests[{catalog, key}] = text;
}

void setCatalogsUnavailable(bool unavailable) {
    Catalogs& c = catalogs();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.unavailable = unavailable;
}

void resetCatalogTexts() {
    Catalogs& c = catalogs();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.fromTests.clear();
    c.fromFiles.clear();
    c.loaded = false;
    c.unavailable = false;
}

}  // namespace vqhost
