/* Console control events for the station check under Wine.
 *
 *   console-event run TITLE OUTPUT PIDFILE EXITFILE PROGRAM [ARGUMENTS...]
 *     Runs PROGRAM in this console with its standard output and error in the
 *     file OUTPUT, names the console TITLE (so that a key can be typed into
 *     its window), writes its process id to PIDFILE, and its exit code to
 *     EXITFILE when it ends. Ctrl+C in the console reaches the program; this process outlives
 *     it to tell its exit code.
 *
 *   console-event send PID EVENT
 *     Delivers EVENT (0 Ctrl+C, 1 Ctrl+Break, 2 close, 5 log-off, 6 shut-down)
 *     to process PID as Windows does: a new thread in that process runs
 *     kernel32's CtrlRoutine, which calls the handlers the process set with
 *     SetConsoleCtrlHandler. Wine's GenerateConsoleCtrlEvent only knows
 *     Ctrl+C, and closing a console window ends its processes without an
 *     event, so this is the one way to reach the other handlers under Wine.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static BOOL WINAPI swallow(DWORD type)
{
    (void)type;
    return TRUE; /* not SetConsoleCtrlHandler(NULL, TRUE): children would inherit that */
}

/* A command line of the arguments from FIRST on, quoted as the C runtime reads them back. */
static wchar_t *commandLine(int argc, wchar_t **argv, int first)
{
    size_t size = 1;
    for (int i = first; i < argc; ++i)
        size += 2 * wcslen(argv[i]) + 4;
    wchar_t *line = calloc(size, sizeof(wchar_t));
    wchar_t *end = line;
    for (int i = first; i < argc; ++i) {
        if (i > first)
            *end++ = L' ';
        *end++ = L'"';
        size_t backslashes = 0;
        for (const wchar_t *c = argv[i]; *c; ++c) {
            if (*c == L'\\') {
                ++backslashes;
            } else {
                if (*c == L'"')
                    for (size_t k = 0; k <= backslashes; ++k)
                        *end++ = L'\\';
                backslashes = 0;
            }
            *end++ = *c;
        }
        for (size_t k = 0; k < backslashes; ++k)
            *end++ = L'\\';
        *end++ = L'"';
    }
    *end = 0;
    return line;
}

/* Written whole under another name first: the script reads it as soon as it is there. */
static BOOL writeNumber(const wchar_t *path, DWORD number)
{
    wchar_t partial[MAX_PATH + 8];
    swprintf(partial, sizeof partial / sizeof partial[0], L"%ls.part", path);
    FILE *file = _wfopen(partial, L"w");
    if (!file)
        return FALSE;
    fprintf(file, "%lu\n", number);
    if (fclose(file) != 0)
        return FALSE;
    return MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
}

static int run(int argc, wchar_t **argv)
{
    SetConsoleTitleW(argv[2]);
    SetConsoleCtrlHandler(swallow, TRUE);
    SECURITY_ATTRIBUTES inherited = { sizeof inherited, NULL, TRUE };
    HANDLE output = CreateFileW(argv[3], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (output == INVALID_HANDLE_VALUE) {
        fwprintf(stderr, L"console-event: cannot write %ls (%lu)\n", argv[3], GetLastError());
        return 2;
    }
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, commandLine(argc, argv, 6), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
        fwprintf(stderr, L"console-event: cannot start %ls (%lu)\n", argv[6], GetLastError());
        return 2;
    }
    CloseHandle(output);
    if (!writeNumber(argv[4], process.dwProcessId))
        return 2;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return writeNumber(argv[5], code) ? 0 : 2;
}

static int sendEvent(wchar_t **argv)
{
    const DWORD pid = wcstoul(argv[2], NULL, 10);
    const DWORD event = wcstoul(argv[3], NULL, 10);
    LPTHREAD_START_ROUTINE routine
        = (LPTHREAD_START_ROUTINE)(void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine");
    if (!routine) {
        fwprintf(stderr, L"console-event: kernel32 has no CtrlRoutine\n");
        return 2;
    }
    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION
                                     | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, pid);
    if (!process) {
        fwprintf(stderr, L"console-event: cannot open process %lu (%lu)\n", pid, GetLastError());
        return 2;
    }
    HANDLE thread = CreateRemoteThread(process, NULL, 0, routine, (void *)(ULONG_PTR)event, 0, NULL);
    if (!thread) {
        fwprintf(stderr, L"console-event: no thread in process %lu (%lu)\n", pid, GetLastError());
        return 2;
    }
    CloseHandle(thread);
    CloseHandle(process);
    return 0;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc >= 7 && wcscmp(argv[1], L"run") == 0)
        return run(argc, argv);
    if (argc == 4 && wcscmp(argv[1], L"send") == 0)
        return sendEvent(argv);
    fwprintf(stderr, L"usage: console-event run TITLE OUTPUT PIDFILE EXITFILE PROGRAM [ARGUMENTS...]\n"
                     L"       console-event send PID EVENT\n");
    return 2;
}
