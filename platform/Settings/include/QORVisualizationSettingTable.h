// The visualization settings, in the order of the automation interface
// VelmoVisualizationSettingAtt: one row per attribute group with its kind and
// the value the visualization kernel uses while nothing is stored.
//
// X(kind, Name, d0, d1, d2); d1 and d2 serve colours only. Kinds:
//   Bool, Int, Real, Color    get, put, information, lock
//   ColorRW                   get and put of a colour, no information or lock
//   BoolW                     put, information and lock of a Boolean
//   FsaaCode, SliCode         coded integers with a mapping
//   Occlusion                 Boolean whose get and put touch no setting
//   TransparencyCode, GraphicsApiCode, BackFaceCode
//                             a Boolean form (get and put ...Enabled) first,
//                             then the code
//   Retired                   get and put touch nothing
// The same table declares the internal interface, builds the component that
// implements it and the controller that serves the automation interface, so
// they cannot drift apart.
#pragma once

#define QOR_VIS_SETTING_ATTRIBUTES(X)                       \
  X(Bool, ColorBackgroundMode, 0, 0, 0)                     \
  X(Color, BackgroundRGB, 51, 51, 102)                      \
  X(Color, NoShowBackgroundRGB, 102, 153, 102)              \
  X(Color, SelectedElementRGB, 255, 255, 0)                 \
  X(ColorRW, AdvancedSelectedElementRGB, 255, 200, 0)       \
  X(Color, SelectedEdgeRGB, 255, 128, 0)                    \
  X(Color, PreselectedElementRGB, 0, 255, 255)              \
  X(ColorRW, AdvancedPreSelectedElementRGB, 0, 200, 255)    \
  X(Int, PreselectedElementLinetype, 2, 0, 0)               \
  X(Color, UnderIntensifiedRGB, 128, 128, 128)              \
  X(Color, UpdateNeededRGB, 255, 0, 0)                      \
  X(Color, HandlesRGB, 0, 255, 0)                           \
  X(Bool, BorderEdgesMode, 0, 0, 0)                         \
  X(Color, BorderEdgesRGB, 0, 0, 0)                         \
  X(Int, BorderEdgesThickness, 1, 0, 0)                     \
  X(Int, HighlightMode, 0, 0, 0)                            \
  X(Int, PreHighlightMode, 0, 0, 0)                         \
  X(Bool, AllZBufferElementMode, 0, 0, 0)                   \
  X(Bool, AntiAliasingMode, 0, 0, 0)                        \
  X(Real, AntiAliasingOffset, 0.0f, 0, 0)                   \
  X(Bool, EdgeHighCurvatureStepThresholdActivated, 0, 0, 0) \
  X(Real, EdgeHighCurvatureStepThreshold, 30.0f, 0, 0)      \
  X(FsaaCode, FullSceneAntiAliasingMode, 0, 0, 0)           \
  X(BoolW, AAOnSSAO, 0, 0, 0)                               \
  X(BoolW, AADynamic, 0, 0, 0)                              \
  X(BoolW, OutlinesDynamic, 0, 0, 0)                        \
  X(Bool, DisplayCurrentScale, 1, 0, 0)                     \
  X(SliCode, SLIMode, 0, 0, 0)                              \
  X(Bool, StaticBatchingMode, 0, 0, 0)                      \
  X(Bool, UnloadMemoryFromGPU, 0, 0, 0)                     \
  X(Bool, MeshCompressionNormalEnable, 0, 0, 0)             \
  X(Bool, PreSelectionMode, 1, 0, 0)                        \
  X(Bool, OtherSelectionTimeoutActivity, 0, 0, 0)           \
  X(Real, OtherSelectionTimeout, 2.0f, 0, 0)                \
  X(Bool, PreSelNavigatorStartedByArrowKeys, 0, 0, 0)       \
  X(Bool, HighlightActivation, 1, 0, 0)                     \
  X(Bool, NoZBufferSelectionMode, 0, 0, 0)                  \
  X(Bool, BoundingBoxSelectionMode, 0, 0, 0)                \
  X(Int, MaxSelectionMove, 5, 0, 0)                         \
  X(Bool, DisplayDrillList, 0, 0, 0)                        \
  X(Bool, AuxiliaryDrillViewer, 0, 0, 0)                    \
  X(Bool, FaceHLDrill, 0, 0, 0)                             \
  X(Bool, DisplayImmersiveDrillViewer, 0, 0, 0)             \
  X(Bool, Gravity, 0, 0, 0)                                 \
  X(Int, GravityAxis, 0, 0, 0)                              \
  X(Bool, FollowGroundMode, 0, 0, 0)                        \
  X(Real, FollowGroundAltitude, 1.8f, 0, 0)                 \
  X(Bool, ViewpointAnimationMode, 1, 0, 0)                  \
  X(Bool, RotationSphereMode, 1, 0, 0)                      \
  X(Bool, MouseFreeMode, 0, 0, 0)                           \
  X(Bool, NavigIconMode, 0, 0, 0)                           \
  X(Bool, FlyCollisionMode, 0, 0, 0)                        \
  X(Int, FlyCollisionType, 0, 0, 0)                         \
  X(Real, FlyCollisionSphereRadius, 1.0f, 0, 0)             \
  X(Int, FlySensitivity, 5, 0, 0)                           \
  X(Int, FlySpeedMode, 0, 0, 0)                             \
  X(Int, FlySpeed, 5, 0, 0)                                 \
  X(Int, MouseSpeedValue, 10, 0, 0)                         \
  X(Int, KeyboardRotationAngleValue, 15, 0, 0)              \
  X(Occlusion, OcclusionCullingMode, 0, 0, 0)               \
  X(Int, Viz3DAccuracyMode, 0, 0, 0)                        \
  X(Real, Viz3DProportionnalAccuracy, 0.2f, 0, 0)           \
  X(Real, Viz3DFixedAccuracy, 0.2f, 0, 0)                   \
  X(Real, Viz3DCurveAccuracy, 1.0f, 0, 0)                   \
  X(Int, OptimizedMeshMode, 0, 0, 0)                        \
  X(Bool, Viz2DAccuracyMode, 0, 0, 0)                       \
  X(Real, Viz2DProportionnalAccuracy, 0.2f, 0, 0)           \
  X(Real, Viz2DFixedAccuracy, 0.2f, 0, 0)                   \
  X(Real, StaticLOD, 0.5f, 0, 0)                            \
  X(Real, DynamicLOD, 3.0f, 0, 0)                           \
  X(Bool, GenerateLODsOnSave, 0, 0, 0)                      \
  X(Int, StaticCull, 2, 0, 0)                               \
  X(Int, DynamicCull, 3, 0, 0)                              \
  X(Real, CullVanishingRatio, 0.0f, 0, 0)                   \
  X(TransparencyCode, TransparencyMode, 0, 0, 0)            \
  X(GraphicsApiCode, GraphicsAPI, 0, 0, 0)                  \
  X(Retired, RetiredSetting1, 0, 0, 0)                      \
  X(Retired, RetiredSetting2, 0, 0, 0)                      \
  X(Retired, RetiredSetting3, 0, 0, 0)                      \
  X(Retired, RetiredSetting4, 0, 0, 0)                      \
  X(Bool, IsoparGenerationMode, 0, 0, 0)                    \
  X(Int, NbIsopars, 0, 0, 0)                                \
  X(Bool, TwoSideLightingMode, 0, 0, 0)                     \
  X(BackFaceCode, BackFaceCullingMode, 0, 0, 0)             \
  X(Bool, LightViewerMode, 0, 0, 0)                         \
  X(Bool, LineicRpxMode, 0, 0, 0)                           \
  X(Retired, RetiredSetting5, 0, 0, 0)                      \
  X(Bool, HaloMode, 0, 0, 0)                                \
  X(Int, PickingWindowSize, 5, 0, 0)                        \
  X(Bool, AccuratePickingMode, 0, 0, 0)                     \
  X(Int, AccuratePickingWindowSize, 5, 0, 0)                \
  X(Int, MouseDoubleClicDelay, 500, 0, 0)                   \
  X(Int, AmbientActivation, 1, 0, 0)                        \
  X(Real, DefaultDiffuseAmbientCoefficient, 0.5f, 0, 0)     \
  X(Real, DefaultSpecularCoefficient, 0.5f, 0, 0)           \
  X(Real, DefaultShininess, 0.3f, 0, 0)                     \
  X(Bool, OpaqueFaces, 0, 0, 0)                             \
  X(Int, LDHTargetFramerate, 30, 0, 0)                      \
  X(Int, ViewModeUIVersion, 1, 0, 0)
