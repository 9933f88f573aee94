/*
 * Skips the block of a render-only statement and returns a new object of the matching class under
 * the given parent; one template body serves nine settings.
 */
#include "pov/povscenesettingparsers.h"

#include <memory>

#include "csg/csgnull.h"
#include "pov/povscanner.h"

template <class Setting>
CsgObject* PovSceneSettingParserT<Setting>::parse(PovContext&, CsgObjectParser*, CsgObject* parent,
                                                  PovScanner& scanner, int32_t)
{
    scanner.skipBlock();
    return new Setting(parent);
}

// The template body is not in the header, so each Setting needs its instantiation here to link.
template class PovSceneSettingParserT<CsgCamera>;
template class PovSceneSettingParserT<CsgLightSource>;
template class PovSceneSettingParserT<CsgPigment>;
template class PovSceneSettingParserT<CsgFinish>;
template class PovSceneSettingParserT<CsgMaterial>;
template class PovSceneSettingParserT<CsgGlobalSettings>;
template class PovSceneSettingParserT<CsgDefaultSpec>;
template class PovSceneSettingParserT<CsgTexture>;
template class PovSceneSettingParserT<CsgBackground>;
