// Tessellation accuracy option frame of the 3D display (dimension 0) or of
// 2D drawings (dimension 1): proportional or fixed sag, the curve accuracy
// ratio and the optimized mesh (3D), with a preview of the circle of radius
// 10 tessellated with the chosen sag over the finest one.
#pragma once

#include <memory>

#include "QOR2DViewer.h"
#include "frames/QORVisOptionFrame.h"

class QORAccuracyFrame : public QORVisOptionFrame {
 public:
  // dimension 1 builds the 2D frame, any other value the 3D frame.
  QORAccuracyFrame(QORDlgObject* parent, const char* name, int style, int dimension);
  ~QORAccuracyFrame() override;
  std::string GetResourceName(int depth) const override;

  // 0 proportional, non-zero fixed.
  void SetAccuracyMode(int mode);
  void SetProportionalAccuracy(double value);
  void SetFixedAccuracy(double value);
  void SetCurveAccuracy(double value);
  void SetOptimizedMeshMode(int value);
  // Replaces the current polygon by the one of sag; a sag of 0 only removes it.
  void DrawAccuracyPolygon(double sag);

  // The vertices of the closed polygon of sag on the circle of radius 10
  // (x, y pairs), at least three.
  static std::vector<float> PolygonOfSag(double sag);
  static std::vector<float> PolygonOfHalfAngle(double halfAngle);

  QOR2DViewer* GetViewer() const { return _viewer; }
  const QOR2DLineGP* GetCurrentPolygon() const { return _currentPolygon; }
  const QOR2DRep* GetReferenceRep() const { return _referenceRep.get(); }
  double GetProportional() const { return proportional; }
  double GetFixed() const { return fixed; }
  double GetCurve() const { return curve; }
  int GetOptimizedMesh() const { return optimizedMesh; }
  int GetAccuracyMode() const { return accuracyMode; }
  bool Is2D() const { return is2D; }

 private:
  bool Fine() const;
  double LowerLimit() const { return Fine() ? 0.001 : 0.01; }
  void ApplyModeSensitivity();
  void OnMode(QORDlgObject* sender);
  void OnProportional();
  void OnFixed();
  void OnCurve();
  void OnOptimizedMesh();

  double proportional = 0.01;
  double fixed = 0.01;
  double curve = 1.0;
  int optimizedMesh = 0;
  int accuracyMode = 0;
  bool is2D = false;

  QORDlgRadioButton* _prop = nullptr;
  QORDlgRadioButton* _fix = nullptr;
  QORDlgSlider* _slider = nullptr;
  QORDlgSpinner* _spinner = nullptr;
  QORDlgSlider* _curveSlider = nullptr;
  QORDlgCheckButton* _optimMesh = nullptr;
  QOR2DViewer* _viewer = nullptr;
  std::unique_ptr<QOR2DRep> _referenceRep;
  std::unique_ptr<QOR2DRep> _currentRep;
  QOR2DLineGP* _currentPolygon = nullptr;  // held by _currentRep
};
