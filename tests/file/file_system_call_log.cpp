/*
 * Diverts four kernel32 imports of one loaded module to recorders by rewriting the module's import
 * address table. The constructor looks up kernel32's functions, checks that the four slots hold
 * them, claims the single active log and then patches the slots. A diverted call enters a static
 * recorder, which finds the log through the shared active pointer, notes the arguments if the
 * calling thread made the log, and forwards the call to kernel32. The destructor of an attached
 * log puts the original addresses back and gives up the claim.
 */
#include "file_system_call_log.h"

#include <cstring>

namespace {

// What each recorder calls on to: kernel32's own functions, found before
// any entry leads to a recorder.
struct SystemFunctions {
    DWORD(WINAPI* getFileAttributes)(LPCWSTR);
    BOOL(WINAPI* createDirectory)(LPCWSTR, LPSECURITY_ATTRIBUTES);
    HANDLE(WINAPI* createFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
} kernel32Functions;

// The pointer type is deduced from the variable to be filled, so a name and its signature are
// paired at the call. A name that is not found leaves null, which the constructor's check of
// `hook.system` turns into a log that is not attached.
template <class Function>
void Find(HMODULE kernel32, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel32, name)));
}

// Offsets in a loaded image count from its base, and an HMODULE is that base: offset 0 is the DOS
// header, whose e_lfanew leads to the NT headers.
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
    // The descriptor array has no count; an entry whose Name is zero ends it.
    for (auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); entry->Name; ++entry) {
        // The names table survives loading; the address table now holds
        // addresses only.
        if (_stricmp(At<char>(module, entry->Name), dll) != 0 || entry->OriginalFirstThunk == 0) continue;
        auto* name = At<IMAGE_THUNK_DATA>(module, entry->OriginalFirstThunk);
        auto* slot = At<IMAGE_THUNK_DATA>(module, entry->FirstThunk);
        // The two tables run in parallel, so the index of the matching name is also the index of
        // the slot that holds its address.
        for (; name->u1.AddressOfData; ++name, ++slot) {
            // An import by ordinal carries no name, and its value must not be followed as an
            // offset.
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
    // The page may be read-only once the module is loaded. If it cannot be made writable, the slot
    // keeps its value and the caller learns of it.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
    *slot = value;
    // VirtualProtect fails without a place for the old protection, so the variable serves as both
    // input and output here.
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
}

} // namespace

// The recorders have the signatures of system functions and so no `this`; this pointer is how they
// reach the log.
std::atomic<FileSystemCallLog*> FileSystemCallLog::active_{nullptr};

FileSystemCallLog::FileSystemCallLog(HMODULE module)
{
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    Find(kernel32, "GetFileAttributesW", kernel32Functions.getFileAttributes);
    Find(kernel32, "CreateDirectoryW", kernel32Functions.createDirectory);
    Find(kernel32, "CreateFileW", kernel32Functions.createFile);
    Find(kernel32, "WriteFile", kernel32Functions.writeFile);
    const struct {
        const char* name;
        void* system;
        void* recorder;
    } hooks[] = {
        {"GetFileAttributesW", reinterpret_cast<void*>(kernel32Functions.getFileAttributes),
         reinterpret_cast<void*>(&RecordExistenceTest)},
        {"CreateDirectoryW", reinterpret_cast<void*>(kernel32Functions.createDirectory), reinterpret_cast<void*>(&RecordCreation)},
        {"CreateFileW", reinterpret_cast<void*>(kernel32Functions.createFile), reinterpret_cast<void*>(&RecordOpen)},
        {"WriteFile", reinterpret_cast<void*>(kernel32Functions.writeFile), reinterpret_cast<void*>(&RecordTransfer)},
    };
    // An entry that holds something else (another hook, a stub) would be
    // bypassed by the module's calls or lose what it held.
    for (const auto& hook : hooks) {
        void** entry = FindImportSlot(module, "kernel32.dll", hook.name);
        // All four slots are checked before the first is changed, so a module that lacks one
        // import is left as it was.
        if (!hook.system || !entry || *entry != hook.system) return;
    }
    FileSystemCallLog* none = nullptr;
    if (!active_.compare_exchange_strong(none, this)) return;
    for (const auto& hook : hooks) {
        void** entry = FindImportSlot(module, "kernel32.dll", hook.name);
        if (!Store(entry, hook.recorder)) {
            // Slots are listed after a successful store, so this undoes just those already
            // diverted, and it releases the claim on active_.
            Restore();
            return;
        }
        entries_.push_back({entry, hook.system});
    }
    attached_ = true;
}

FileSystemCallLog::~FileSystemCallLog()
{
    // A log that did not attach must not reset active_, which may belong to another log.
    if (attached_) Restore();
}

// Every entry that leads to a recorder leads to kernel32 again.
void FileSystemCallLog::Restore()
{
    for (const Entry& entry : entries_) Store(entry.slot, entry.original);
    entries_.clear();
    active_ = nullptr;
}

void FileSystemCallLog::Clear()
{
    existenceTests_ = 0;
    creations_.clear();
    opens_.clear();
    transfers_.clear();
}

FileSystemCallLog* FileSystemCallLog::Recording()
{
    FileSystemCallLog* log = active_.load();
    // The counters and vectors have no lock; the comparison of thread ids keeps calls from other
    // threads out of them.
    return log && log->thread_ == GetCurrentThreadId() ? log : nullptr;
}

DWORD WINAPI FileSystemCallLog::RecordExistenceTest(LPCWSTR path)
{
    if (FileSystemCallLog* log = Recording()) ++log->existenceTests_;
    return kernel32Functions.getFileAttributes(path);
}

BOOL WINAPI FileSystemCallLog::RecordCreation(LPCWSTR path, LPSECURITY_ATTRIBUTES security)
{
    // The attempt is noted before the call, so one that fails is listed too. The error code that
    // the caller reads afterwards is the one kernel32 set.
    if (FileSystemCallLog* log = Recording()) log->creations_.emplace_back(path ? path : L"");
    return kernel32Functions.createDirectory(path, security);
}

HANDLE WINAPI FileSystemCallLog::RecordOpen(LPCWSTR path, DWORD access, DWORD sharing,
                                            LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                            DWORD flagsAndAttributes, HANDLE templateFile)
{
    if (FileSystemCallLog* log = Recording())
        log->opens_.push_back({path ? path : L"", access, sharing, security && security->bInheritHandle, disposition,
                               flagsAndAttributes});
    return kernel32Functions.createFile(path, access, sharing, security, disposition, flagsAndAttributes, templateFile);
}

BOOL WINAPI FileSystemCallLog::RecordTransfer(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                                              LPOVERLAPPED overlapped)
{
    // This is the count requested, not the count that was written.
    if (FileSystemCallLog* log = Recording()) log->transfers_.push_back(count);
    return kernel32Functions.writeFile(file, bytes, count, written, overlapped);
}
