// The language of the C library's messages: the reasons that the engine
// adds when a file cannot be opened, read or written come from strerror.
#include <clocale>

#if defined(__GLIBC__)
#include <libintl.h>
#endif

#include "app/zekomatdlg.h"

namespace zekomat::app {

void WaehleMeldungssprache() {
  // wxWidgets keeps GTK from taking the user's locale at its start, so every
  // category is still "C" here. Only the messages change: LC_NUMERIC stays
  // "C", since coordinate and trace texts always use ".".
#if defined(LC_MESSAGES)
  std::setlocale(LC_MESSAGES, "");
#endif
#if defined(__GLIBC__)
  // glibc gives translations in the character set of LC_CTYPE, and in "C"
  // that is ASCII, which makes every umlaut a "?": the engine's texts are
  // UTF-8, so are these.
  bind_textdomain_codeset("libc", "UTF-8");
#endif
}

}  // namespace zekomat::app
