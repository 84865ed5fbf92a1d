// Weak stand-ins for program services these tests reach but do not examine; the program's own
// definitions win whenever the library provides them.
#include <string>

__attribute__((weak)) void ShowWarningBox(const std::wstring&) {}
