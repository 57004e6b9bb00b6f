// Child processes on Windows: CreateProcessW with the outputs redirected to
// files, the command line quoted as the C runtime parses it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fixtures {
namespace {

// Starts a program from a single quoted command line, waits for it without a time limit and
// returns its exit code and outputs. UTF-8 texts are widened first, then each argument is quoted
// so that the child splits the line back into the same arguments. The standard handles are opened
// as inheritable files and closed before the outputs are read back.
std::wstring wide(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

// One argument quoted for CommandLineToArgvW and the C runtime: backslashes
// are literal except before a quotation mark.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  // An empty argument needs quotes too, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quotation mark the run is doubled and one more backslash escapes the mark: one
    // backslash and a mark become three and a mark. Before other characters the run stays as it
    // is.
    if (c == L'"')
      line.append(backslashes * 2 + 1, L'\\');
    else
      line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // A run at the end meets the closing quotation mark, so it is doubled to keep that mark from
  // being escaped.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The TRUE makes the handle inheritable; without it the child could not use the handle, even
// though CreateProcessW is told to pass handles on.
HANDLE inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& working_folder) {
  const TempFolder capture("process");
  ProcessResult result;
  std::wstring line;
  append_quoted(line, wide(program));
  for (const std::string& arg : args) {
    line += L' ';
    append_quoted(line, wide(arg));
  }
  HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = inheritable(capture / "out", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = inheritable(capture / "err", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  const std::wstring folder = working_folder.wstring();
  const std::wstring application = wide(program);
  // CreateProcessW may write into the command line, so it gets the string's own buffer. If the
  // call fails, status stays -1.
  if (::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       working_folder.empty() ? nullptr : folder.c_str(), &startup, &child)) {
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(child.hProcess, &code)) result.status = static_cast<int>(code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  result.out = read_file(capture / "out");
  result.err = read_file(capture / "err");
  return result;
}

}  // namespace fixtures
