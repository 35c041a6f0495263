// An editor of the local save: a named writer of one block, with the id the
// process's editor registry gave it. At a restore the editor is rebuilt from
// the local save (its name and id, without a stream) for the unstreamer.
#pragma once

#include "QORBaseUnknown.h"
#include "QORIOmyEditorStream.h"
#include "QORPLMExport.h"
#include "QORString.h"

class QOR_PLM_API QOROmyEditor : public QORBaseUnknown {
 public:
  // Made by the registry, or by a restore (stream null). Count 1 for the creator.
  QOROmyEditor(QORString name, int id, QORIOmyEditorStream* stream);

  const QORString& GetName() const { return name_; }
  // Never -1.
  int GetId() const { return id_; }
  // The stream, still held by the editor (no reference added); null for an
  // editor rebuilt at a restore.
  QORIOmyEditorStream* GetStream() const { return stream_.get(); }

 protected:
  ~QOROmyEditor() override;

 private:
  QORString name_;
  int id_;
  QORIOmyEditorStream_var stream_;
};
