/*
 * The installer has an empty body, so calling it changes nothing.
 */
#include "platform/sdl_host.h"

void InstallSdlHost(const SdlHostOptions&) {}
