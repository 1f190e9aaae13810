/* Stands in for orlo-stelvo.exe in the installer check: appends the path it
 * was started from and each argument, one per line in UTF-8, to the file
 * named by ORLO_STUB_LOG, and ends. */
#include <windows.h>
#include <shellapi.h>

static void put(HANDLE file, const wchar_t *label, const wchar_t *text)
{
    char buffer[4 * MAX_PATH + 64];
    int length = WideCharToMultiByte(CP_UTF8, 0, label, -1, buffer, sizeof buffer, NULL, NULL) - 1;
    int more = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer + length, (int)sizeof buffer - length - 1, NULL, NULL);
    if (length < 0 || more <= 0)
        return;
    length += more - 1;
    buffer[length++] = '\n';
    DWORD written;
    WriteFile(file, buffer, (DWORD)length, &written, NULL);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)instance; (void)previous; (void)commandLine; (void)show;
    wchar_t logPath[MAX_PATH], exePath[MAX_PATH];
    if (!GetEnvironmentVariableW(L"ORLO_STUB_LOG", logPath, MAX_PATH))
        return 2;
    HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    GetModuleFileNameW(NULL, exePath, MAX_PATH);
    put(file, L"exe=", exePath);
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i)
        put(file, L"arg=", argv[i]);
    put(file, L"end", L"");
    CloseHandle(file);
    return 0;
}
