/*
 * Passes the errno value to strerror and copies its text.
 */
#include "plattform/fehlertext.h"

#include <cstring>

namespace zekomat {

std::string Fehlertext(int fehlernummer) { return std::strerror(fehlernummer); }

}  // namespace zekomat
