/*
 * Hands callers the version macro's text, fixed when this source is compiled.
 */
#include <DIZivadoVevadiro/Version.h>

namespace DIZivadoVevadiro {

const char* version() {
  return DIZIVADOVEVADIRO_VERSION;
}

}  // namespace DIZivadoVevadiro
