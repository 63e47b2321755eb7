#include "dynamic_symbol_table.hpp"

#include <cxxabi.h>
#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace zqk::blkmap::test {
namespace {

using Image = std::vector<unsigned char>;

// Copies a record out of the image, so that nothing is read through a misaligned pointer; false
// when the record does not lie wholly inside the image.
template <class T>
bool readAt(const Image& image, std::uint64_t offset, T& out) {
    if (offset > image.size() || image.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, image.data() + offset, sizeof(T));
    return true;
}

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

bool bindable(unsigned char info, unsigned char other, std::uint16_t section) {
    const unsigned binding = ELF64_ST_BIND(info);
    const unsigned visibility = ELF64_ST_VISIBILITY(other);
    return section != SHN_UNDEF &&
           (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE) &&
           (visibility == STV_DEFAULT || visibility == STV_PROTECTED);
}

template <class Ehdr, class Shdr, class Sym>
DynamicSymbolTable readTable(const Image& image) {
    DynamicSymbolTable table;
    Ehdr header;
    if (!readAt(image, 0, header)) return {{}, "truncated ELF header"};
    if (header.e_type != ET_DYN) return {{}, "not a shared object"};
    if (header.e_shentsize != sizeof(Shdr)) return {{}, "unexpected section header size"};
    auto section = [&](std::uint64_t index, Shdr& out) {
        return index < header.e_shnum && readAt(image, header.e_shoff + index * sizeof(Shdr), out);
    };
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        Shdr symbols;
        if (!section(i, symbols)) return {{}, "section header outside the file"};
        if (symbols.sh_type != SHT_DYNSYM) continue;
        Shdr strings;
        if (symbols.sh_entsize != sizeof(Sym) || !section(symbols.sh_link, strings))
            return {{}, "malformed dynamic symbol table"};
        if (strings.sh_offset > image.size() || image.size() - strings.sh_offset < strings.sh_size)
            return {{}, "dynamic string table outside the file"};
        const char* names = reinterpret_cast<const char*>(image.data() + strings.sh_offset);
        for (std::uint64_t at = 0; at + sizeof(Sym) <= symbols.sh_size; at += sizeof(Sym)) {
            Sym symbol;
            if (!readAt(image, symbols.sh_offset + at, symbol)) return {{}, "symbol outside the file"};
            if (!bindable(symbol.st_info, symbol.st_other, symbol.st_shndx)) continue;
            if (symbol.st_name >= strings.sh_size ||
                std::memchr(names + symbol.st_name, '\0', strings.sh_size - symbol.st_name) == nullptr)
                return {{}, "symbol name outside the string table"};
            table.exported.push_back(demangled(names + symbol.st_name));
        }
        return table;
    }
    return {{}, "no dynamic symbol table"};
}

}  // namespace

DynamicSymbolTable readDynamicSymbolTable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {{}, "cannot open " + path};
    const Image image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
        return {{}, path + " is not an ELF file"};
    const unsigned char nativeData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    if (image[EI_DATA] != nativeData) return {{}, path + " is not of this machine's byte order"};
    switch (image[EI_CLASS]) {
        case ELFCLASS64:
            return readTable<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(image);
        case ELFCLASS32:
            return readTable<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(image);
        default:
            return {{}, path + " is of an unknown ELF class"};
    }
}

}  // namespace zqk::blkmap::test
