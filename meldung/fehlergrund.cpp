#include "meldung/fehlergrund.h"

#include <clocale>

#if defined(__GLIBC__)
#include <libintl.h>
#endif

namespace zekomat {

void WaehleMeldungssprache() {
  // Only the messages change: LC_NUMERIC stays "C", since coordinate and
  // trace texts always use ".".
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

}  // namespace zekomat
