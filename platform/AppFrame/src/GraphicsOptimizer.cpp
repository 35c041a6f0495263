#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "GraphicsOptimizerApplication.h"
#include "QORFileUpdate.h"

namespace fs = std::filesystem;

HRESULT GraphicsOptimizerBuilder::Build(int tier, std::vector<GraphicsOptimizableParameter>& parameters) {
  if (tier < 0) return E_INVALIDARG;
  for (GraphicsOptimizableParameter& p : parameters) {
    int value = p.value;
    if (DoConsiderOptimizableParameter(p, tier, value)) p.value = value;
  }
  return S_OK;
}

GraphicsOptimizerBuilder::~GraphicsOptimizerBuilder() = default;
QORVisuK7GraphicsOptimizerBuilder::~QORVisuK7GraphicsOptimizerBuilder() = default;

bool QORVisuK7GraphicsOptimizerBuilder::DoConsiderOptimizableParameter(
    const GraphicsOptimizableParameter& parameter, int tier, int& value) {
  struct Limit {
    const char* name;
    int byTier[3];
  };
  static const Limit limits[] = {
      {"AntiAliasing", {0, 4, 8}},
      {"ShadowMapSize", {1024, 2048, 4096}},
      {"TextureSize", {1024, 4096, 8192}},
      {"AmbientOcclusion", {0, 1, 1}},
  };
  for (const Limit& limit : limits) {
    if (parameter.name.str() != limit.name) continue;
    value = std::min(parameter.value, limit.byTier[std::clamp(tier, 0, 2)]);
    return true;
  }
  return false;
}

GraphicsOptimizerApplication::GraphicsOptimizerApplication(const QORString& name)
    : QORInteractiveApplication(name) {}

GraphicsOptimizerApplication::~GraphicsOptimizerApplication() { EndApplication(); }

const QORMetaClass* GraphicsOptimizerApplication::MetaObject() {
  static const IID clsid = {0x7c2e1b30, 0x5d4f, 0x4a62, {0x8b, 0x21, 0x32, 0x8f, 0x6e, 0x51, 0x22, 0x03}};
  static const QORMetaClass meta("GraphicsOptimizerApplication", clsid,
                                 QORInteractiveApplication::MetaObject(), "GraphicsOptimizer");
  return &meta;
}
const QORMetaClass* GraphicsOptimizerApplication::GetMetaObject() const { return MetaObject(); }

HRESULT GraphicsOptimizerApplication::BeginApplication() {
  RETURN_IF_FAILED(QORInteractiveApplication::BeginApplication());
  GraphicsOptimizerDocument_OneShot* document = nullptr;
  const HRESULT hr = CreateDocument(this, &document);
  if (FAILED(hr)) return hr;
  if (!document) return E_FAIL;
  document_ = document;
  RETURN_IF_FAILED(document_->BuildDocumentInterface());
  CustomizeOptimizer();
  return S_OK;
}

int GraphicsOptimizerApplication::Run() {
  if (!document_) return 3;
  const std::vector<std::string>& args = GetArguments();
  std::string input, output;
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == "-input")
      input = args[++i];
    else if (args[i] == "-output")
      output = args[++i];
  }
  return SUCCEEDED(document_->Optimize(input.c_str(), output.c_str())) ? 0 : 3;
}

void GraphicsOptimizerApplication::EndApplication() {
  if (!document_) return;
  document_->CleanDocumentInterface();
  document_->Release();
  document_ = nullptr;
}

GraphicsOptimizerDocument_OneShot::GraphicsOptimizerDocument_OneShot(QORInteractiveApplication* application,
                                                                     const QORString& name)
    : QORDialogDocument(application, name) {}

GraphicsOptimizerDocument_OneShot::~GraphicsOptimizerDocument_OneShot() { CleanDocumentInterface(); }

const QORMetaClass* GraphicsOptimizerDocument_OneShot::MetaObject() {
  static const IID clsid = {0x7c2e1b30, 0x5d4f, 0x4a62, {0x8b, 0x21, 0x32, 0x8f, 0x6e, 0x51, 0x22, 0x04}};
  static const QORMetaClass meta("GraphicsOptimizerDocument_OneShot", clsid, QORDialogDocument::MetaObject(),
                                 "GraphicsOptimizer");
  return &meta;
}
const QORMetaClass* GraphicsOptimizerDocument_OneShot::GetMetaObject() const { return MetaObject(); }

HRESULT GraphicsOptimizerDocument_OneShot::BuildDocumentInterface() {
  if (builder_) return S_OK;
  QORVisuK7GraphicsOptimizerBuilder* builder = nullptr;
  const HRESULT hr = CreateBuilder(&builder);
  if (FAILED(hr)) return hr;
  if (!builder) return E_FAIL;
  builder_ = builder;
  return S_OK;
}

HRESULT GraphicsOptimizerDocument_OneShot::UpdateDocumentInterface() { return builder_ ? S_OK : E_FAIL; }

void GraphicsOptimizerDocument_OneShot::CleanDocumentInterface() {
  if (builder_) builder_->Release();
  builder_ = nullptr;
}

namespace {

bool ParseInt(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

HRESULT GraphicsOptimizerDocument_OneShot::Optimize(const char* input, const char* output) {
  if (!builder_) return E_FAIL;
  if (!input || !*input || !output || !*output) return E_INVALIDARG;
  std::error_code ec;
  if (!fs::is_regular_file(input, ec)) return E_INVALIDARG;
  const fs::path target(output);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec) || fs::is_directory(target, ec)) return E_INVALIDARG;

  // Read whole (a pipe swapped in after the check above is refused, not
  // waited on), as the whole-file writers leave it.
  std::string document;
  if (QORReadFile(input, std::numeric_limits<size_t>::max(), document) != S_OK) return E_INVALIDARG;
  std::istringstream in(document);
  int tier = -1;
  std::vector<GraphicsOptimizableParameter> parameters;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#') continue;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return E_INVALIDARG;
    const std::string_view name = Trim(text.substr(0, eq));
    int value = 0;
    if (name.empty() || !ParseInt(Trim(text.substr(eq + 1)), value)) return E_INVALIDARG;
    if (name == "tier")
      tier = value;
    else
      parameters.push_back({std::string(name), value});
  }
  if (tier < 0) return E_INVALIDARG;
  RETURN_IF_FAILED(builder_->Build(tier, parameters));

  std::string text;
  for (const GraphicsOptimizableParameter& p : parameters)
    text += p.name.str() + '=' + std::to_string(p.value) + '\n';
  // Written as every whole-file writer of the platform writes: beside the
  // target under a name of its own, then renamed over it, one writer at a
  // time; links written through and read-only files refused.
  return QORReplaceFile(target.string(), [&](const std::string& temporary) -> HRESULT {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? S_OK : E_FAIL;
  });
}
