// Script lines in, one JSON line per entry out.
#include "BrelHostRunner.h"

#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

#include "JSONStreams.h"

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
    for (size_t i = 0; i < errors.size(); ++i) line += (i ? "," : "") + Quoted(errors[i]);
    line += "]";
  }
  return line + "}";
}

}  // namespace

HRESULT BrelHostRunner::ParseRequest(std::string_view line, BrelCommandRequest& request, std::string& error) {
  if (JSON::NestingDepth(line) > JSON::kMaxNestingDepth) {
    error = "nesting deeper than " + std::to_string(JSON::kMaxNestingDepth) + " levels";
    return E_INVALIDARG;
  }
  const Json json = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) {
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
  Ovn::Parameters parameters;
  if (input != json.end()) {
    if (!input->is_object()) {
      error = "\"input\" must be a JSON object";
      return E_INVALIDARG;
    }
    std::string why;
    // Parsed text is UTF-8 already; replacing keeps the dump from ever throwing.
    if (FAILED(parameters.FromJSON(input->dump(-1, ' ', false, Json::error_handler_t::replace), &why))) {
      error = "\"input\": " + why;
      return E_INVALIDARG;
    }
  }
  request.library = library->get<std::string>();
  request.command = command->get<std::string>();
  request.version = version->get<int>();
  request.iterative = iterative != json.end() && iterative->get<bool>();
  request.input = std::move(parameters);
  return S_OK;
}

HRESULT BrelHostRunner::Run(const BrelCommandRequest& request, std::ostream& out, std::string& error) {
  try {
    return RunCommand(request, out, error);
  } catch (...) {
    // Out of memory around the command (its name, its node, the reasons of
    // a failure): the command still answers, when its line can be written.
  }
  try {
    out << ResultLine(request.command, nullptr, E_OUTOFMEMORY, Ovn::Parameters(),
                      {"out of memory in command " + request.command})
        << '\n';
    out.flush();
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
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
      HRESULT hr = S_OK;
      std::string line;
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
        line =
            ResultLine(request.command, phases[i].name, hr, Ovn::Parameters(), {"out of memory in " + where});
      } catch (const std::exception& e) {
        hr = E_FAIL;
        line = ResultLine(request.command, phases[i].name, hr, Ovn::Parameters(),
                          {"exception from " + where + ": " + e.what()});
      } catch (...) {
        hr = E_FAIL;
        line = ResultLine(request.command, phases[i].name, hr, Ovn::Parameters(),
                          {"unknown exception from " + where});
      }
      out << line << '\n';
      if (FAILED(hr)) break;
    }
    out.flush();

  } catch (const std::bad_alloc&) {
    // Out of memory creating or driving the command: it answers so, and the
    // host goes on.
    deleteOnce();
    out << ResultLine(request.command, nullptr, E_OUTOFMEMORY, Ovn::Parameters(), {"out of memory in " + where})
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
