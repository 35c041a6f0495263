// The records of the PLM access's test hooks, written by the services.
#pragma once

#include "QORPLMTestHooks.h"

// Each records only while recording is on.
void QORPLMRecordConnection(const QORPLMConnectionRecord& record);
void QORPLMRecordOpen(const QORPLMOpenRecord& record);
