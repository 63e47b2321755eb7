// Message identifiers and the host's message catalogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mirel_core {

// A message identifier: a catalog ("Vornix:ZqkBlkMap"), a key within it and the arguments that
// fill the text's placeholders. Each argument slot holds an integer, an 8-bit (UTF-8) text or a
// UTF-16 text.
//
// Derived message classes carry no state of their own: they fill the base through the protected
// setters, so a copy of the base (as a diagnostic keeps it) loses nothing.
class BaseMsgID {
public:
    using Arg = std::variant<std::int64_t, std::string, std::u16string>;

    BaseMsgID() = default;
    // UTF-16 arguments go straight into the list: BaseMsgID("C", "K", {u"one", std::u16string(x)}).
    BaseMsgID(std::string catalog, std::string key, std::vector<Arg> args = {});
    virtual ~BaseMsgID() = default;

    BaseMsgID(const BaseMsgID&) = default;
    BaseMsgID(BaseMsgID&&) = default;
    BaseMsgID& operator=(const BaseMsgID&) = default;
    BaseMsgID& operator=(BaseMsgID&&) = default;

    const std::string& getCatalog() const { return catalog_; }
    const std::string& getKey() const { return key_; }
    std::size_t getNumArgs() const { return args_.size(); }
    // i must be below getNumArgs(); throws std::out_of_range otherwise.
    const Arg& getArg(std::size_t i) const { return args_.at(i); }
    // The argument as UTF-16 text: integers in decimal, 8-bit text converted from UTF-8.
    std::u16string getArgAsUString(std::size_t i) const;

    friend bool operator==(const BaseMsgID& a, const BaseMsgID& b) {
        return a.catalog_ == b.catalog_ && a.key_ == b.key_ && a.args_ == b.args_;
    }
    friend bool operator!=(const BaseMsgID& a, const BaseMsgID& b) { return !(a == b); }

protected:
    void setCatalog(std::string catalog) { catalog_ = std::move(catalog); }
    void setKey(std::string key) { key_ = std::move(key); }
    // Makes room for exactly n arguments; new slots hold the integer 0.
    void setNumArgs(std::size_t n) { args_.resize(n); }
    // i must be below getNumArgs(); throws std::out_of_range otherwise.
    void setArg(std::size_t i, Arg value) { args_.at(i) = std::move(value); }

private:
    std::string catalog_;
    std::string key_;
    std::vector<Arg> args_;
};

}  // namespace mirel_core

// The text of the message in the user's language, with its arguments in place.
//
// The text comes from the catalog named by the identifier. Placeholders {0}, {1}, ... take the
// arguments of that position (see BaseMsgID::getArgAsUString); a placeholder without an argument
// stays as written. A key the catalog does not know answers the identifier itself, "Catalog:Key"
// (for example "Vornix:ZqkBlkMap:Observer"), so a missing text shows up without failing.
//
// The flag is accepted for the host's signature; the stand-in's answer does not depend on it.
//
// The catalogs are data files, loaded on first use from the host's catalog folder: the file
// <Name>.catalog holds the catalog "Vornix:<Name>". Each line is "Key = text" (UTF-8); blank lines
// and lines starting with '#' are skipped, and spaces around key and text are dropped.
std::u16string vqsvGetMessageFromMessageIDAsUString(const mirel_core::BaseMsgID& id, bool flag);

// The stand-in's own test surface.
namespace vqhost {
// Adds or replaces the text of catalog:key; the files are loaded first, so this wins over them.
void setCatalogText(const std::string& catalog, const std::string& key, const std::u16string& text);
// While set, every look-up throws std::runtime_error, as a host whose message resources fail does.
void setCatalogsUnavailable(bool unavailable);
// Drops every text set by setCatalogText and makes the catalogs available again; the files are
// read again on next use.
void resetCatalogTexts();
}  // namespace vqhost
