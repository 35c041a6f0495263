// Script lines in, one JSON line per entry out.
#include "BrelHostRunner.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <ios>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

#include "JSONDismantle.h"
#include "JSONStreams.h"
#include "OvnAnswerHold.h"

namespace {

using Json = nlohmann::ordered_json;

std::string Quoted(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string HexCode(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

void AppendErrors(const Ovn::Parameters& set, std::vector<std::string>& errors) {
  for (const QORUnicodeString& e : set.GetPublishedErrors()) errors.push_back(e.str());
}

std::string ResultLine(const std::string& command, const char* phase, HRESULT hr,
                       const Ovn::Parameters& output, const std::vector<std::string>& errors) {
  std::string line = "{\"command\":" + Quoted(command);
  if (phase) line += ",\"phase\":" + Quoted(phase);
  line += ",\"hr\":\"" + HexCode(hr) + "\",\"output\":" + output.ToJSON();
  if (!errors.empty()) {
    line += ",\"errors\":[";
    for (size_t i = 0; i < errors.size(); ++i) {
      if (i) line += ',';
      line += Quoted(errors[i]);
    }
    line += "]";
  }
  return line + "}";
}

// Answered when not even a line naming the command can be made: written
// with no allocation.
constexpr char kOutOfMemoryLine[] =
    R"({"command":"","hr":"0x8007000E","output":{},"errors":["out of memory"]})" "\n";

// Writes the line and its end of line, or kOutOfMemoryLine when the line is
// empty (it could not be made). Never throws; false when out is failed.
bool WriteAnswer(std::ostream& out, const std::string& line) {
  try {
    if (line.empty())
      out.write(kOutOfMemoryLine, sizeof kOutOfMemoryLine - 1);
    else
      out.write(line.data(), static_cast<std::streamsize>(line.size())).put('\n');
    out.flush();
  } catch (...) {
    return false;
  }
  return static_cast<bool>(out);
}

bool IsSkipped(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '#';
}

// How much of a request line is looked at for the command it names.
constexpr size_t kLooked = 64 * 1024;

// The command named at the top of a request line, from its first bytes; an
// empty text when they name none before "input" (what follows it may be
// the bulk of the line). Reads without building the line's value.
std::string CommandNamedBy(std::string_view line) {
  class Finder : public nlohmann::json_sax<Json> {
   public:
    std::string command;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool string(string_t& value) override {
      if (depth_ == 1 && atCommand_) {
        command = value;
        return false;
      }
      return Value();
    }
    bool start_object(std::size_t) override {
      ++depth_;
      return true;
    }
    bool end_object() override {
      --depth_;
      return Value();
    }
    bool start_array(std::size_t) override {
      ++depth_;
      return true;
    }
    bool end_array() override {
      --depth_;
      return Value();
    }
    bool key(string_t& key) override {
      if (depth_ != 1) return true;
      atCommand_ = key == "command";
      return key != "input";
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
      return false;
    }

   private:
    bool Value() {
      if (depth_ == 1) atCommand_ = false;
      return true;
    }
    int depth_ = 0;
    bool atCommand_ = false;
  };
  try {
    const std::string_view start = line.substr(0, kLooked);
    Finder finder;
    Json::sax_parse(start.begin(), start.end(), &finder);
    return finder.command;
  } catch (...) {
    return {};
  }
}

// The line answer() makes, or an empty text when memory does not suffice.
template <class Make>
std::string Answered(Make answer) noexcept {
  try {
    return answer();
  } catch (...) {
    return {};
  }
}

enum class LineRead { Line, TooLong, OutOfMemory, End };

// Gives back what line holds beyond the line's first kLooked bytes, which
// are what line holds followed by the chunk's; keeps none when they cannot
// be held.
void KeepStart(std::string& line, const char* chunk, size_t size) {
  try {
    std::string start;
    start.reserve(kLooked);
    start.assign(line, 0, std::min(line.size(), kLooked));
    start.append(chunk, std::min(size, kLooked - start.size()));
    line.swap(start);
  } catch (const std::bad_alloc&) {
    std::string().swap(line);
  }
}

// Reads one line (without its end of line) into line, holding no more than
// most bytes of it. The rest of a longer line, or of one whose bytes could
// not be held, is read and dropped (TooLong or OutOfMemory, line then holds
// at most its first kLooked bytes). End when nothing was left to read.
LineRead ReadBoundedLine(std::istream& in, std::string& line, size_t most) {
  line.clear();
  char chunk[64 * 1024];
  bool any = false;
  LineRead result = LineRead::Line;
  for (;;) {
    in.getline(chunk, sizeof chunk);
    const size_t read = static_cast<size_t>(in.gcount());
    any = any || read > 0;
    // With the failure bit alone the chunk was filled before the end of
    // line; otherwise the line ended here (its end of line counted in read,
    // not stored) or the data did.
    const bool full = in.fail() && !in.bad() && !in.eof() && read == sizeof chunk - 1;
    const size_t stored = full || in.eof() || read == 0 ? read : read - 1;
    if (result == LineRead::Line) {
      if (stored > most - line.size()) {
        result = LineRead::TooLong;
        KeepStart(line, chunk, stored);
      } else {
        try {
          line.append(chunk, stored);
        } catch (const std::bad_alloc&) {
          result = LineRead::OutOfMemory;
          KeepStart(line, chunk, stored);
        }
      }
    }
    if (full) {
      in.clear(in.rdstate() & ~std::ios::failbit);
      continue;
    }
    // Nothing read and nothing more to read (the end, or a failed read).
    if (!any && (in.eof() || in.fail())) return LineRead::End;
    return result;
  }
}

}  // namespace

HRESULT BrelHostRunner::ParseRequest(std::string_view line, BrelCommandRequest& request, std::string& error) {
  try {
    return ParseRequestOrThrow(line, request, error);
  } catch (const std::bad_alloc&) {
    try {
      error = "out of memory";
    } catch (...) {
    }
    return E_OUTOFMEMORY;
  }
}

HRESULT BrelHostRunner::ParseRequestOrThrow(std::string_view line, BrelCommandRequest& request,
                                            std::string& error) {
  if (JSON::NestingDepth(line) > JSON::kMaxNestingDepth) {
    error = "nesting deeper than " + std::to_string(JSON::kMaxNestingDepth) + " levels";
    return E_INVALIDARG;
  }
  // Taken apart on every way out: letting the library destroy a large
  // value allocates, and fails when memory is short.
  JSON::Dismantled<Json> parsed;
  Json& json = parsed.value;
  if (!JSON::ParseInto(line, json) || !json.is_object()) {
    error = "not a JSON object";
    return E_INVALIDARG;
  }
  for (const auto& [key, value] : json.items()) {
    if (key != "library" && key != "command" && key != "version" && key != "input" && key != "iterative") {
      error = "unknown key \"" + key + "\" (expected library, command, version, input, iterative)";
      return E_INVALIDARG;
    }
  }
  const auto library = json.find("library");
  const auto command = json.find("command");
  const auto version = json.find("version");
  const auto input = json.find("input");
  const auto iterative = json.find("iterative");
  if (library == json.end() || !library->is_string() || library->get_ref<const std::string&>().empty()) {
    error = "\"library\" must be a non-empty text";
    return E_INVALIDARG;
  }
  if (command == json.end() || !command->is_string() || command->get_ref<const std::string&>().empty()) {
    error = "\"command\" must be a non-empty text";
    return E_INVALIDARG;
  }
  const bool versionIsInt =
      version != json.end() && version->is_number_integer() &&
      (version->is_number_unsigned()
           ? version->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
           : version->get<int64_t>() >= std::numeric_limits<int>::min() &&
                 version->get<int64_t>() <= std::numeric_limits<int>::max());
  if (!versionIsInt) {
    error = "\"version\" must be an integer";
    return E_INVALIDARG;
  }
  if (iterative != json.end() && !iterative->is_boolean()) {
    error = "\"iterative\" must be true or false";
    return E_INVALIDARG;
  }
  if (input != json.end() && !input->is_object()) {
    error = "\"input\" must be a JSON object";
    return E_INVALIDARG;
  }
  request.library = library->get<std::string>();
  request.command = command->get<std::string>();
  request.version = version->get<int>();
  request.iterative = iterative != json.end() && iterative->get<bool>();
  Ovn::Parameters parameters;
  if (input != json.end()) {
    // Parsed text is UTF-8 already; replacing keeps the dump from ever throwing.
    std::string text = input->dump(-1, ' ', false, Json::error_handler_t::replace);
    JSON::Dismantle(json);  // given back before the input is read again
    std::string why;
    const HRESULT hr = parameters.FromJSON(text, &why);
    if (FAILED(hr)) {
      error = "\"input\": " + why;
      return hr == E_OUTOFMEMORY ? hr : E_INVALIDARG;
    }
  }
  request.input = std::move(parameters);
  return S_OK;
}

HRESULT BrelHostRunner::RunScript(std::istream& script, std::ostream& out, std::string& error,
                                  int& lineNumber, size_t mostBytes) {
  std::string line;
  // The first malformed line, told at the end: the lines after it still run,
  // so that a typo does not cost the session its unsaved edits.
  int firstMalformed = 0;
  std::string malformedWhy;
  for (lineNumber = 1;; ++lineNumber) {
    const LineRead read = ReadBoundedLine(script, line, mostBytes);
    if (read == LineRead::End) break;
    std::string command;
    std::string refusal;
    HRESULT refusedWith = E_OUTOFMEMORY;
    try {
      if (read != LineRead::Line) {
        // A comment is dropped whatever its length; a line whose start could
        // not be kept is answered all the same.
        if (!line.empty() && IsSkipped(line)) continue;
        command = CommandNamedBy(line);
        refusal = read == LineRead::TooLong
                      ? "request line " + std::to_string(lineNumber) + " is longer than " +
                            std::to_string(mostBytes) + " bytes: refused"
                      : "out of memory reading request line " + std::to_string(lineNumber);
      } else {
        if (IsSkipped(line)) continue;
        BrelCommandRequest request;
        const HRESULT parsed = ParseRequest(line, request, error);
        if (parsed == E_OUTOFMEMORY) {
          command = CommandNamedBy(line);
          refusal = "out of memory reading request line " + std::to_string(lineNumber);
        } else if (FAILED(parsed)) {
          command = CommandNamedBy(line);
          refusal = "malformed request line " + std::to_string(lineNumber) + ": " + error;
          refusedWith = E_INVALIDARG;
          if (firstMalformed == 0) {
            malformedWhy = "malformed line: " + error;
            firstMalformed = lineNumber;
          }
        } else {
          // The command gets the memory that the line held.
          std::string().swap(line);
          if (FAILED(Run(request, out, error))) return E_FAIL;
          continue;
        }
      }
    } catch (const std::bad_alloc&) {
      // Short of memory for the refusal's own words: they are shorter.
    }
    std::string().swap(line);
    std::string answer;
    try {
      if (refusal.empty()) refusal = "out of memory";
      answer = ResultLine(command, nullptr, refusedWith, Ovn::Parameters(), {refusal});
    } catch (...) {
      answer.clear();  // the short line, which needs no memory
    }
    if (!WriteAnswer(out, answer)) {
      try {
        error = "cannot answer request line " + std::to_string(lineNumber);
      } catch (...) {
      }
      return E_OUTOFMEMORY;
    }
  }
  if (script.bad()) {
    error = "cannot read script";
    return E_FAIL;
  }
  if (firstMalformed != 0) {
    lineNumber = firstMalformed;
    error = std::move(malformedWhy);
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT BrelHostRunner::Run(const BrelCommandRequest& request, std::ostream& out, std::string& error) {
  try {
    return RunCommand(request, out, error);
  } catch (...) {
    // Out of memory around the command (its name, its node, the reasons of
    // a failure): the command still answers, when its line can be written.
  }
  std::string line;
  try {
    line = ResultLine(request.command, nullptr, E_OUTOFMEMORY, Ovn::Parameters(),
                      {"out of memory in command " + request.command});
  } catch (...) {
    line.clear();  // the short line, which needs no memory
  }
  return WriteAnswer(out, line) ? S_OK : E_OUTOFMEMORY;
}

HRESULT BrelHostRunner::RunCommand(const BrelCommandRequest& request, std::ostream& out, std::string& error) {
  const std::string where = "command " + request.command + " of library " + request.library;
  Ovn::Node node(request.command);  // outlives the command
  BrelCommand command;
  // deleteCommand is called here rather than in the handle's destructor,
  // where an exception could not be caught.
  auto deleteOnce = [&command]() {
    BrelOperation* op = command.release();
    try {
      command.get_deleter()(op);
      return true;
    } catch (...) {
      return false;
    }
  };
  try {
    const BrelLoadedLibrary* library = loader_.Load(request.library, error);
    if (!library) return E_FAIL;
    command = library->CreateCommand(node, request.command, request.version);
    // createCommand answers null both for a command it does not serve and for
    // one it could not allocate: asked once more, a passing shortage of
    // memory gives the command.
    if (!command) command = library->CreateCommand(node, request.command, request.version);
    if (!command) {
      error = "library lib" + request.library + ".so does not serve command " + request.command +
              " version " + std::to_string(request.version);
      return E_FAIL;
    }

    using Entry = BrelResult (BrelOperation::*)(const Ovn::Parameters&, Ovn::Channel&);
    struct Phase {
      const char* name;
      Entry entry;
    };
    static const Phase kIterative[] = {{"begin", &BrelOperation::OnBegin},
                                       {"command", &BrelOperation::OnCommand},
                                       {"end", &BrelOperation::OnEnd}};
    static const Phase kSingle[] = {{nullptr, &BrelOperation::OnCommand}};
    const Phase* phases = request.iterative ? kIterative : kSingle;
    const size_t count = request.iterative ? std::size(kIterative) : std::size(kSingle);

    Ovn::Channel channel;
    for (size_t i = 0; i < count; ++i) {
      // Made before the entry runs, so that an answer that cannot be made
      // still names the command: writing it needs no memory.
      const std::string unanswerable = ResultLine(request.command, phases[i].name, E_OUTOFMEMORY,
                                                  Ovn::Parameters(), {"out of memory answering " + where});
      HRESULT hr = S_OK;
      std::string line;
      {
        // The entry's edits are kept once its answer is made, and taken out
        // when it cannot be: a failure answered leaves the session as it was.
        Ovn::AnswerHold hold;
        try {
          const Ovn::Parameters input = request.input;  // each entry reports its own input errors
          const BrelResult result = ((*command).*phases[i].entry)(input, channel);
          std::vector<std::string> errors;
          AppendErrors(input, errors);
          AppendErrors(result.output, errors);
          hr = result.hr;
          line = ResultLine(request.command, phases[i].name, hr, result.output, errors);
        } catch (const std::bad_alloc&) {
          // What the entry held is given back by now: the answer is small.
          hr = E_OUTOFMEMORY;
          line = Answered(
              [&] { return ResultLine(request.command, phases[i].name, hr, Ovn::Parameters(), {"out of memory in " + where}); });
        } catch (const std::exception& e) {
          hr = E_FAIL;
          line = Answered([&] {
            return ResultLine(request.command, phases[i].name, hr, Ovn::Parameters(),
                              {"exception from " + where + ": " + e.what()});
          });
        } catch (...) {
          hr = E_FAIL;
          line = Answered([&] {
            return ResultLine(request.command, phases[i].name, hr, Ovn::Parameters(),
                              {"unknown exception from " + where});
          });
        }
        if (line.empty()) hr = E_OUTOFMEMORY;
        if (FAILED(hr))
          hold.Undo();
        else
          hold.Keep();
      }
      if (line.empty())
        out.write(unanswerable.data(), static_cast<std::streamsize>(unanswerable.size())).put('\n');
      else
        out.write(line.data(), static_cast<std::streamsize>(line.size())).put('\n');
      if (FAILED(hr)) break;
    }
    out.flush();

  } catch (const std::bad_alloc&) {
    // Out of memory creating or driving the command: it answers so, and the
    // host goes on.
    deleteOnce();
    out << ResultLine(request.command, nullptr, E_OUTOFMEMORY, Ovn::Parameters(),
                      {"out of memory in " + where})
        << '\n';
    out.flush();
    return S_OK;
  } catch (const std::exception& e) {
    error = "exception from " + where + ": " + e.what();
    deleteOnce();
    return E_FAIL;
  } catch (...) {
    error = "unknown exception from " + where;
    deleteOnce();
    return E_FAIL;
  }
  if (!deleteOnce()) {
    error = "exception from deleteCommand of " + where;
    return E_FAIL;
  }
  return S_OK;
}
