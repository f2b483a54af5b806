// Module handles are the load addresses of shared objects (or of the
// executable). They carry no reference: the objects stay loaded for as long
// as their own code runs.
#include "com/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct ModuleSearch {
    const void* base = nullptr;
    bool found = false;
    std::string name;  // empty for the executable
};

// The lowest loaded address of an object is the base dladdr reports.
int MatchModule(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<ModuleSearch*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const auto page = static_cast<ElfW(Addr)>(sysconf(_SC_PAGESIZE));
        const auto start =
            reinterpret_cast<const void*>(info->dlpi_addr + (header.p_vaddr & ~(page - 1)));
        if (start != search->base)
            return 0;
        search->found = true;
        search->name = info->dlpi_name ? info->dlpi_name : "";
        return 1;
    }
    return 0;
}

// The file behind a module handle, or false when the handle names none.
bool ModulePath(HMODULE module, std::string* path) {
    ModuleSearch search;
    if (module) {
        Dl_info info{};
        if (!dladdr(module, &info) || info.dli_fbase != static_cast<void*>(module))
            return false;
        search.base = info.dli_fbase;
        dl_iterate_phdr(&MatchModule, &search);
        if (!search.found) {
            // Not in the program headers' list: fall back on dladdr's name.
            search.name = info.dli_fname ? info.dli_fname : "";
            if (search.name.empty())
                return false;
        }
    }
    if (search.name.empty()) {
        // The executable (or a null handle, which names it).
        char buffer[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
            return false;
        path->assign(buffer, static_cast<size_t>(n));
        return true;
    }
    if (search.name.front() == '/') {
        *path = search.name;
        return true;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(search.name.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return false;
    *path = resolved.get();
    return true;
}

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string Widen(const std::string& text) {
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (extra == 0) {
            code = lead;
        } else if (extra > 0 && static_cast<size_t>(extra) < text.size() - i) {
            uint32_t value = lead & (0x3Fu >> extra);
            bool valid = true;
            for (int k = 1; k <= extra && valid; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                valid = (next & 0xC0) == 0x80;
                value = (value << 6) | (next & 0x3F);
            }
            if (valid && value >= kMinimum[extra] && value <= 0x10FFFF &&
                (value < 0xD800 || value > 0xDFFF)) {
                code = value;
                length = static_cast<size_t>(extra) + 1;
            }
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

}  // namespace

namespace zolt {

HMODULE ModuleFromAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

}  // namespace zolt

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    try {
        std::string path;
        if (!ModulePath(module, &path))
            return 0;
        const std::u16string wide = Widen(path);
        // The path and its terminator must fit whole.
        if (wide.size() >= size)
            return 0;
        wide.copy(buffer, wide.size());
        buffer[wide.size()] = 0;
        return static_cast<DWORD>(wide.size());
    } catch (...) {
        return 0;
    }
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
    return module ? TRUE : FALSE;
}

BOOL FreeLibrary(HMODULE module) {
    // The handles hold no reference, so there is nothing to give back; a
    // handle that names no loaded module is refused.
    if (!module)
        return FALSE;
    Dl_info info{};
    return dladdr(module, &info) && info.dli_fbase == static_cast<void*>(module) ? TRUE : FALSE;
}
