#include "file_system_call_log.h"

#include <cstring>

namespace {

using GetFileAttributesFunction = DWORD(WINAPI*)(LPCWSTR);
using CreateDirectoryFunction = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);

// Where the recorders call on to: set before any entry leads to them.
GetFileAttributesFunction systemGetFileAttributes = nullptr;
CreateDirectoryFunction systemCreateDirectory = nullptr;

template <class T>
T* At(HMODULE module, DWORD offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

// The import address table's slot for `function` of `dll` in `module`, by
// name; null when the module does not import it so.
void** FindImportSlot(HMODULE module, const char* dll, const char* function)
{
    const auto* dos = At<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = At<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name; ++entry) {
        // The names table survives loading; the address table now holds
        // addresses only.
        if (_stricmp(At<char>(module, entry->Name), dll) != 0 || entry->OriginalFirstThunk == 0) continue;
        auto* name = At<IMAGE_THUNK_DATA>(module, entry->OriginalFirstThunk);
        auto* slot = At<IMAGE_THUNK_DATA>(module, entry->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName = At<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(name->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slot->u1.Function);
        }
    }
    return nullptr;
}

bool Store(void** slot, void* value)
{
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
}

} // namespace

std::atomic<FileSystemCallLog*> FileSystemCallLog::active_{nullptr};

FileSystemCallLog::FileSystemCallLog(HMODULE module)
{
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    systemGetFileAttributes = reinterpret_cast<GetFileAttributesFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "GetFileAttributesW")));
    systemCreateDirectory = reinterpret_cast<CreateDirectoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "CreateDirectoryW")));
    existenceEntry_ = FindImportSlot(module, "kernel32.dll", "GetFileAttributesW");
    creationEntry_ = FindImportSlot(module, "kernel32.dll", "CreateDirectoryW");
    // An entry that holds something else (another hook, a stub) would be
    // bypassed by the module's calls or lose what it held.
    if (!existenceEntry_ || !creationEntry_ || !systemGetFileAttributes || !systemCreateDirectory ||
        *existenceEntry_ != reinterpret_cast<void*>(systemGetFileAttributes) ||
        *creationEntry_ != reinterpret_cast<void*>(systemCreateDirectory))
        return;
    FileSystemCallLog* none = nullptr;
    if (!active_.compare_exchange_strong(none, this)) return;
    attached_ = Store(existenceEntry_, reinterpret_cast<void*>(&RecordExistenceTest)) &&
                Store(creationEntry_, reinterpret_cast<void*>(&RecordCreation));
    if (!attached_) {
        Store(existenceEntry_, reinterpret_cast<void*>(systemGetFileAttributes));
        active_ = nullptr;
    }
}

FileSystemCallLog::~FileSystemCallLog()
{
    if (!attached_) return;
    Store(existenceEntry_, reinterpret_cast<void*>(systemGetFileAttributes));
    Store(creationEntry_, reinterpret_cast<void*>(systemCreateDirectory));
    active_ = nullptr;
}

void FileSystemCallLog::Clear()
{
    existenceTests_ = 0;
    creations_.clear();
}

FileSystemCallLog* FileSystemCallLog::Recording()
{
    FileSystemCallLog* log = active_.load();
    return log && log->thread_ == GetCurrentThreadId() ? log : nullptr;
}

DWORD WINAPI FileSystemCallLog::RecordExistenceTest(LPCWSTR path)
{
    if (FileSystemCallLog* log = Recording()) ++log->existenceTests_;
    return systemGetFileAttributes(path);
}

BOOL WINAPI FileSystemCallLog::RecordCreation(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    if (FileSystemCallLog* log = Recording()) log->creations_.emplace_back(path ? path : L"");
    return systemCreateDirectory(path, security);
}
