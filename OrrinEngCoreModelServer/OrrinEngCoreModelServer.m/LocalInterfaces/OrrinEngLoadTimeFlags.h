// Environment flags of the load-mode switch, read once when the library
// loads (whether each variable is defined, any value); later changes of the
// environment do not reach a running process.
#pragma once

// "OrrinEngForceVisuMode" was defined when the library loaded: a switch that
// starts from an occurrence or a reference targets the visualization mode.
bool OrrinEngIsForceVisuMode();
// "OrrinEngNoVisuModeFallback" was defined when the library loaded: a failed
// switch of one representation is not followed by the visualization fall-back.
bool OrrinEngIsNoVisuModeFallback();
