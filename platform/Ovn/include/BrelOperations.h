// The compute-server operation bases that the host drives. The host calls
// only OnBegin, OnCommand and OnEnd; each base turns them into its own
// entries (Execute, or Begin, Do and End) with the input set and a fresh
// output set, and hands that output set back with the returned code.
//
// Virtual slots, after the destructor: OnBegin, OnCommand, OnEnd,
// OnDisconnect, GetViewOptions; then GetGlobalUndo (basic and iterative
// only); then Execute, Canceled (basic), Execute (read-only), or Begin, Do,
// End, Canceled (iterative).
#pragma once

#include "OvnChannel.h"
#include "OvnNode.h"
#include "OvnParameters.h"

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

class QORCommandGlobalUndo;

// What one entry hands back: the code returned and the output set written.
struct QOR_OVN_API BrelResult {
  HRESULT hr = E_UNEXPECTED;
  Ovn::Parameters output;
};

class QOR_OVN_API BrelOperation {
 public:
  // name is the command's class name; the node is not kept.
  BrelOperation(const QORUnicodeString& name, Ovn::Node& node);
  BrelOperation(const BrelOperation&) = delete;
  BrelOperation& operator=(const BrelOperation&) = delete;
  virtual ~BrelOperation();

  // Entries the host calls. Here: E_NOTIMPL with an empty output set; the
  // bases below route the ones they serve. An exception that escapes the
  // operation's entry gives E_FAIL, with what was written so far and an error
  // text published on the output set.
  virtual BrelResult OnBegin(const Ovn::Parameters& in, Ovn::Channel& channel);
  virtual BrelResult OnCommand(const Ovn::Parameters& in, Ovn::Channel& channel);
  virtual BrelResult OnEnd(const Ovn::Parameters& in, Ovn::Channel& channel);
  virtual void OnDisconnect();                     // nothing to release here
  virtual int GetViewOptions(const int& options);  // 0: no view options

  // True while an entry runs and the client asked, through the channel of
  // that entry, to interrupt it; false outside an entry.
  bool IsInterrupted() const;
  const QORUnicodeString& GetCommandName() const { return name_; }

 protected:
  // Calls entry (in, a fresh output set) with channel as the running channel.
  using Entry = HRESULT (*)(BrelOperation& self, const Ovn::Parameters& in, Ovn::Parameters& out);
  BrelResult Run(Entry entry, const Ovn::Parameters& in, Ovn::Channel& channel);

 private:
  QORUnicodeString name_;
  const Ovn::Channel* running_channel_ = nullptr;
};

class QOR_OVN_API BrelInternalOperation : public BrelOperation {
 public:
  using BrelOperation::BrelOperation;
};

// OnCommand runs Execute.
class QOR_OVN_API BrelBasicOperation : public BrelInternalOperation {
 public:
  using BrelInternalOperation::BrelInternalOperation;
  BrelResult OnCommand(const Ovn::Parameters& in, Ovn::Channel& channel) override;
  virtual QORCommandGlobalUndo* GetGlobalUndo();                              // null: no undo record
  virtual HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out);   // E_NOTIMPL
  virtual HRESULT Canceled(const Ovn::Parameters& in, Ovn::Parameters& out);  // E_NOTIMPL
};

// OnCommand runs Execute.
class QOR_OVN_API BrelReadOnlyOperation : public BrelInternalOperation {
 public:
  using BrelInternalOperation::BrelInternalOperation;
  BrelResult OnCommand(const Ovn::Parameters& in, Ovn::Channel& channel) override;
  virtual HRESULT Execute(const Ovn::Parameters& in, Ovn::Parameters& out);  // E_NOTIMPL
};

// OnBegin runs Begin, OnCommand runs Do, OnEnd runs End.
class QOR_OVN_API BrelIterativeOperation : public BrelInternalOperation {
 public:
  using BrelInternalOperation::BrelInternalOperation;
  BrelResult OnBegin(const Ovn::Parameters& in, Ovn::Channel& channel) override;
  BrelResult OnCommand(const Ovn::Parameters& in, Ovn::Channel& channel) override;
  BrelResult OnEnd(const Ovn::Parameters& in, Ovn::Channel& channel) override;
  virtual QORCommandGlobalUndo* GetGlobalUndo();                              // null: no undo record
  virtual HRESULT Begin(const Ovn::Parameters& in, Ovn::Parameters& out);     // E_NOTIMPL
  virtual HRESULT Do(const Ovn::Parameters& in, Ovn::Parameters& out);        // E_NOTIMPL
  virtual HRESULT End(const Ovn::Parameters& in, Ovn::Parameters& out);       // E_NOTIMPL
  virtual HRESULT Canceled(const Ovn::Parameters& in, Ovn::Parameters& out);  // E_NOTIMPL
};
