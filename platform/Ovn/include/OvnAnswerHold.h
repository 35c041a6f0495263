// Keeps a command's edits undecided until the host has written its answer.
// A failure answered must leave the session as it was: a command that
// succeeded hands what takes its edits out to the hold open on its thread,
// and the host keeps the edits once the answer is written, or takes them out
// when the answer cannot be written (out of memory) and answers a failure.
#pragma once

#include <memory>

#ifndef QOR_OVN_API
#define QOR_OVN_API __attribute__((visibility("default")))
#endif

namespace Ovn {

// What takes one command's edits out. Destroying it keeps them.
class QOR_OVN_API HeldEdit {
 public:
  virtual ~HeldEdit();
  // Takes the edits out. Allocates nothing it cannot do without.
  virtual void Undo() noexcept = 0;

 private:
  friend class AnswerHold;
  std::unique_ptr<HeldEdit> next_;  // the one taken before: no allocation to take one more
};

class QOR_OVN_API AnswerHold {
 public:
  // Opens on this thread. A hold opened while another is open holds nothing:
  // the outer one decides.
  AnswerHold();
  // Keeps what it holds.
  ~AnswerHold();
  AnswerHold(const AnswerHold&) = delete;
  AnswerHold& operator=(const AnswerHold&) = delete;

  // Called by a command that succeeded, as its last step: when a hold is
  // open on this thread it takes edit (edit then null) and answers true;
  // otherwise false, edit left with the caller, whose edits stay when it is
  // destroyed. Never fails.
  static bool Take(std::unique_ptr<HeldEdit>& edit) noexcept;

  // The answer is written: the edits stay.
  void Keep() noexcept;
  // The answer cannot be written: the edits are taken out, the last first.
  void Undo() noexcept;

 private:
  std::unique_ptr<HeldEdit> last_;
  bool open_ = false;
};

}  // namespace Ovn
