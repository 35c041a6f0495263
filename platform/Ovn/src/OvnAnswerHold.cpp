#include "OvnAnswerHold.h"

namespace Ovn {

namespace {
thread_local AnswerHold* tOpen = nullptr;
}  // namespace

HeldEdit::~HeldEdit() {
  // A long chain is let go one by one, not by recursion.
  while (next_) next_ = std::move(next_->next_);
}

AnswerHold::AnswerHold() {
  if (tOpen) return;
  tOpen = this;
  open_ = true;
}

AnswerHold::~AnswerHold() {
  Keep();
  if (open_) tOpen = nullptr;
}

bool AnswerHold::Take(std::unique_ptr<HeldEdit>& edit) noexcept {
  if (!tOpen || !edit) return false;
  edit->next_ = std::move(tOpen->last_);
  tOpen->last_ = std::move(edit);
  return true;
}

void AnswerHold::Keep() noexcept { last_.reset(); }

void AnswerHold::Undo() noexcept {
  while (last_) {
    std::unique_ptr<HeldEdit> edit = std::move(last_);
    last_ = std::move(edit->next_);
    edit->Undo();
  }
}

}  // namespace Ovn
