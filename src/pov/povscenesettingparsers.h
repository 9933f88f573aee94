#pragma once

#include "pov/csgobjectparser.h"

// Statements that describe rendering only: their block is skipped through its
// closing brace (which the dispatcher then does not look for) and they yield
// an object of their class that builds nothing.
template <class Setting>
class PovSceneSettingParserT : public CsgObjectParser {
public:
    CsgObject* parse(PovContext& context, CsgObjectParser* registry, CsgObject* parent,
                     PovScanner& scanner, int32_t type) override;
};

class CsgCamera;
class CsgLightSource;
class CsgPigment;
class CsgFinish;
class CsgMaterial;
class CsgGlobalSettings;
class CsgDefaultSpec;
class CsgTexture;
class CsgBackground;

class PovCameraParser : public PovSceneSettingParserT<CsgCamera> {};
class PovLightSourceParser : public PovSceneSettingParserT<CsgLightSource> {};
class PovPigmentParser : public PovSceneSettingParserT<CsgPigment> {};
class PovFinishParser : public PovSceneSettingParserT<CsgFinish> {};
class PovMaterialParser : public PovSceneSettingParserT<CsgMaterial> {};
class PovGlobalSettingsParser : public PovSceneSettingParserT<CsgGlobalSettings> {};
class PovDefaultSpecParser : public PovSceneSettingParserT<CsgDefaultSpec> {};
class PovTextureParser : public PovSceneSettingParserT<CsgTexture> {};
class PovBackgroundParser : public PovSceneSettingParserT<CsgBackground> {};
