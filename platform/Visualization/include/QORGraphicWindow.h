// An on-screen support shown in a window: each of its draws first tells the
// subscribers of its begin-draw event.
#pragma once

#include "QORSupport.h"

class QOR_VIS_API QORGraphicWindow : public QORSupport {
 public:
  QORGraphicWindow(int width, int height) : QORSupport(width, height) {}

  static const QORMetaClass* MetaObject();
  const QORMetaClass* GetMetaObject() const override;

  // Name of the event sent at the start of every draw (the window is the
  // publisher; nothing is sent with it).
  static const char* GRAPHICWINDOW_BEGINING_DRAW();

  // Draws a frame on screen.
  void Redraw();
  int GetFrameCount() const { return frames_; }

 protected:
  ~QORGraphicWindow() override;

 private:
  int frames_ = 0;
};

// Redraws requested supports when the kernel's scheduler runs.
class QOR_VIS_API QORVisualizationScheduler {
 public:
  static QORVisualizationScheduler* GetInstance();

  // Queues one redraw of support (a support already queued stays queued
  // once); the scheduler holds a reference until it draws it.
  void DrawRequest(QORSupport* support);
  // Draws every queued support (graphic windows on screen, off-screen
  // supports into their image); gives how many.
  int ProcessDrawRequests();
  int GetPendingCount() const;

 private:
  QORVisualizationScheduler() = default;
};
