// The styled preference controls of this library as the styled user
// interface finds them: each class is declared to the object modeler and its
// meta-class builder ("<class>SYPMetaClassBuilder") is registered with the
// exported factory "fctCreate<class>SYPMetaClassBuilder".
#include "QORDictionary.h"
#include "QORSYP.h"
#include "QORVisOptionsExport.h"
#include "styled/QORMePreferencesAccuracyViewer.h"
#include "styled/QORMePreferencesBackFaceCullingFrame.h"
#include "styled/QORMePreferencesThicknessPanel.h"
#include "styled/QORMePreferencesVisQualityManagementUserSettings.h"

namespace {

constexpr const char* kFramework = "VisualizationOptions";
constexpr const char* kLibrary = "QORVisOptions";

template <class C>
QORVidCtl* Create() {
  return new C();
}

template <class C>
QORSYPMetaClassBuilder* NewBuilder(const char* className, const char* baseType) {
  return new QORSYPMetaClassBuilder(className, "", "", &Create<C>, baseType);
}

template <class C, void (C::*M)(QORSYPEventArgs&)>
void Handle(QORVidCtl& control, QORSYPEventArgs& args) {
  (static_cast<C&>(control).*M)(args);
}

}  // namespace

#define QOR_STYLED_CONTROL_BUILDERS(X)                                                         \
  X(QORMePreferencesAccuracyViewer, "QORVidCtlTweaker", "QORVidCtlTweakerint")                 \
  X(QORMePreferencesAccuracyViewer2D, "QORVidCtlTweaker", "QORMePreferencesAccuracyViewer")    \
  X(QORMePreferencesAccuracyViewer3D, "QORVidCtlTweaker", "QORMePreferencesAccuracyViewer")    \
  X(QORMePreferencesBackFaceCullingFrame, "QORVidCtlTweakerint", "QORVidCtlTweakerint")        \
  X(QORMePreferencesVisQualityManagementUserSettings, "QORBaseUnknown", "QORVidCtlTweakerint") \
  X(QORMePreferencesThicknessPanel, "QORVidCtlTweakerint", "QORVidCtlTweakerint")

namespace {

void Complete(QORSYPMetaClassBuilder*, QORVidCtl*) {}

void Complete(QORSYPMetaClassBuilder* builder, QORMePreferencesBackFaceCullingFrame*) {
  using C = QORMePreferencesBackFaceCullingFrame;
  builder->AddEventHandler("CheckStateCB", &Handle<C, &C::CheckStateCB>);
}

void Complete(QORSYPMetaClassBuilder* builder, QORMePreferencesVisQualityManagementUserSettings*) {
  using C = QORMePreferencesVisQualityManagementUserSettings;
  builder->AddProperty("CanAddNewUserPreset", "int", "bool", [](const QORVidCtl& control) {
    return static_cast<const C&>(control).GetCanAddNewUserPreset() & 0xFF;
  });
  builder->AddEventHandler("EditStaticOverride", &Handle<VisQualityUserSettingCtl, &C::EditStaticOverride>);
  builder->AddEventHandler("EditDynamicOverride", &Handle<VisQualityUserSettingCtl, &C::EditDynamicOverride>);
  builder->AddEventHandler("AddUserPreset", &Handle<VisQualityUserSettingCtl, &C::AddUserPreset>);
}

}  // namespace

#define QOR_DEFINE_BUILDER_FACTORY(C, metaBase, builderBase)                                  \
  extern "C" QOR_VISOPTIONS_API QORSYPMetaClassBuilder* fctCreate##C##SYPMetaClassBuilder() { \
    try {                                                                                     \
      QORSYPMetaClassBuilder* builder = NewBuilder<C>(#C, builderBase);                       \
      Complete(builder, static_cast<C*>(nullptr));                                            \
      return builder;                                                                         \
    } catch (...) {                                                                           \
      return nullptr;                                                                         \
    }                                                                                         \
  }
QOR_STYLED_CONTROL_BUILDERS(QOR_DEFINE_BUILDER_FACTORY)

namespace {

struct Registration {
  Registration() {
#define QOR_REGISTER_BUILDER(C, metaBase, builderBase)       \
  QORDictionary::RegisterLateType(#C, metaBase, kFramework); \
  QORRegisterLibraryClass<QORSYPMetaClassBuilder>(#C "SYPMetaClassBuilder", kFramework, kLibrary);
    QOR_STYLED_CONTROL_BUILDERS(QOR_REGISTER_BUILDER)
#undef QOR_REGISTER_BUILDER
  }
} registration;

}  // namespace
