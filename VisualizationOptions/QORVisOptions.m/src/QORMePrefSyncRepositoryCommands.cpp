// The sync commands that only keep a repository in step.
#include "QORMePrefSyncLineRepoUpdate.h"
#include "QORMePrefSyncThickRepoUpdate.h"
#include "QORVisualizationRepositories.h"

void QORMePrefSyncLineRepoUpdate::SaveSettings() { QORSaveLinetypeRepository(); }
void QORMePrefSyncLineRepoUpdate::CommitSettings() { QORCommitLinetypeRepository(); }
void QORMePrefSyncLineRepoUpdate::RollbackSettings() { QORRollbackLinetypeRepository(); }

void QORMePrefSyncThickRepoUpdate::SaveSettings() { QORSaveThicknessRepository(); }
void QORMePrefSyncThickRepoUpdate::CommitSettings() { QORCommitThicknessRepository(); }
void QORMePrefSyncThickRepoUpdate::RollbackSettings() { QORRollbackThicknessRepository(); }
