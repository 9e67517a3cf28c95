// A UI Automation client of our own, for the end-to-end test: what a screen
// reader sees of the program's windows, through the flat client API of
// uiautomationcore.dll (declared here: mingw-w64's headers have only the
// provider side), out of process.
//   uia-client tree            every window of the program, one element a line
//   uia-client toggle NAME     the Toggle pattern of the check box named NAME
//   uia-client invoke NAME     the Invoke pattern of the button named NAME
// Exits 0, 1 when the element or the call failed, 2 on wrong use.

#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Separate opaque handle types, so a node handle and a pattern handle cannot be passed in each
// other's place.
DECLARE_HANDLE(HUIANODE);
DECLARE_HANDLE(HUIAPATTERNOBJECT);

// Only the always-true condition is needed: navigation here matches any element.
enum TConditionType { ConditionType_True = 0 };
struct TUiaCondition {
  TConditionType ConditionType;
};
enum TTreeScope { TreeScope_Element = 1 };
// Passed by address into the DLL, so its fields must keep this order and these types.
struct TUiaCacheRequest {
  TUiaCondition* ViewCondition;
  TTreeScope Scope;
  PROPERTYID* Properties;
  int PropertyCount;
  PATTERNID* Patterns;
  int PatternCount;
  int ElementMode;  // AutomationElementMode_Full = 1
};

// Entry points that Load fills at run time; every call below goes through the global Api.
struct TClientApi {
  HRESULT(WINAPI* NodeFromHandle)(HWND, HUIANODE*);
  HRESULT(WINAPI* Navigate)(HUIANODE, NavigateDirection, TUiaCondition*, TUiaCacheRequest*, SAFEARRAY**, BSTR*);
  HRESULT(WINAPI* GetPropertyValue)(HUIANODE, PROPERTYID, VARIANT*);
  HRESULT(WINAPI* GetPatternProvider)(HUIANODE, PATTERNID, HUIAPATTERNOBJECT*);
  HRESULT(WINAPI* NodeFromVariant)(VARIANT*, HUIANODE*);
  BOOL(WINAPI* NodeRelease)(HUIANODE);
  BOOL(WINAPI* PatternRelease)(HUIAPATTERNOBJECT);
  HRESULT(WINAPI* Toggle)(HUIAPATTERNOBJECT);
  HRESULT(WINAPI* Invoke)(HUIAPATTERNOBJECT);
};

// Looks up one export and prints its name when it is missing; going through void* turns the
// FARPROC into the exact pointer type F.
template <class F>
bool Find(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!function) std::printf("uiautomationcore.dll has no %s\n", name);
  return function != nullptr;
}

bool Load(TClientApi& api) {
  HMODULE m = LoadLibraryW(L"uiautomationcore.dll");
  if (!m) return false;
  // Uses & rather than && so that every lookup runs and each missing export gets printed, not only
  // the first one. False when any export is absent.
  return Find(m, "UiaNodeFromHandle", api.NodeFromHandle) & Find(m, "UiaNavigate", api.Navigate) &
         Find(m, "UiaGetPropertyValue", api.GetPropertyValue) &
         Find(m, "UiaGetPatternProvider", api.GetPatternProvider) &
         Find(m, "UiaHUiaNodeFromVariant", api.NodeFromVariant) & Find(m, "UiaNodeRelease", api.NodeRelease) &
         Find(m, "UiaPatternRelease", api.PatternRelease) & Find(m, "TogglePattern_Toggle", api.Toggle) &
         Find(m, "InvokePattern_Invoke", api.Invoke);
}

TClientApi Api;

// Two passes: the first call returns the UTF-8 byte count and the second fills a string of that
// size. A count of 0 gives an empty string. With length -1 the count includes the terminating
// null, which then sits inside the string.
std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string s(size > 0 ? size : 0, '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, s.data(), size, nullptr, nullptr);
  return s;
}

// Moves one step in the tree, with a cache request for the element alone. The result comes as a
// SAFEARRAY whose first VARIANT holds the node. Returns nullptr on failure or when no element is
// there, and that is what ends Walk's sibling loop.
HUIANODE Navigate(HUIANODE node, NavigateDirection direction) {
  TUiaCondition all{ConditionType_True};
  TUiaCacheRequest request{&all, TreeScope_Element, nullptr, 0, nullptr, 0, 1};
  SAFEARRAY* data = nullptr;
  BSTR structure = nullptr;
  const HRESULT hr = Api.Navigate(node, direction, &all, &request, &data, &structure);
  // The tree-structure string is not used; freeing it before the early return releases it on every
  // path.
  SysFreeString(structure);
  if (FAILED(hr) || !data) return nullptr;
  HUIANODE found = nullptr;
  VARIANT* values = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(data, reinterpret_cast<void**>(&values)))) {
    Api.NodeFromVariant(&values[0], &found);
    SafeArrayUnaccessData(data);
  }
  SafeArrayDestroy(data);
  return found;
}

// One line of the tree output: Depth gives the indent, and ControlType and Name are read once
// here, while Describe queries everything else from Node.
struct TElement {
  HUIANODE Node = nullptr;
  int Depth = 0;
  int ControlType = 0;
  std::string Name;
  std::string Description;
};

VARIANT Property(HUIANODE node, PROPERTYID id) {
  VARIANT v;
  VariantInit(&v);
  // On failure the VARIANT is reset, so callers see VT_EMPTY and use their fallbacks.
  if (FAILED(Api.GetPropertyValue(node, id, &v))) VariantInit(&v);
  return v;
}

std::string Text(HUIANODE node, PROPERTYID id) {
  VARIANT v = Property(node, id);
  std::string s = v.vt == VT_BSTR && v.bstrVal ? Utf8(v.bstrVal, int(SysStringLen(v.bstrVal))) : "";
  VariantClear(&v);
  return s;
}

int Number(HUIANODE node, PROPERTYID id, int otherwise) {
  VARIANT v = Property(node, id);
  // Anything other than a 32-bit integer gives the fallback; Describe passes -1 so that elements
  // with no toggle state print nothing.
  const int n = v.vt == VT_I4 ? v.lVal : otherwise;
  VariantClear(&v);
  return n;
}

int Flag(HUIANODE node, PROPERTYID id) {
  VARIANT v = Property(node, id);
  // Three-way result: 1 for true, 0 for false, -1 when the property is not a boolean.
  const int b = v.vt == VT_BOOL ? (v.boolVal ? 1 : 0) : -1;
  VariantClear(&v);
  return b;
}

// Short names for the control type ids this tool meets; Act reuses them in its not-found message.
const char* TypeName(int type) {
  switch (type) {
    case 50000: return "button";
    case 50002: return "check-box";
    case 50006: return "image";
    case 50020: return "text";
    case 50026: return "group";
    case 50032: return "window";
    case 50033: return "pane";
    default: return "other";
  }
}

std::string Describe(const TElement& e) {
  std::string line(e.Depth * 2, ' ');
  line += std::string(TypeName(e.ControlType)) + " \"" + e.Name + "\"";
  const int toggle = Number(e.Node, UIA_ToggleToggleStatePropertyId, -1);
  if (toggle >= 0) line += toggle ? " on" : " off";
  if (Flag(e.Node, UIA_IsDialogPropertyId) == 1) line += " dialog";
  if (Flag(e.Node, UIA_HasKeyboardFocusPropertyId) == 1) line += " focused";
  if (Flag(e.Node, UIA_IsOffscreenPropertyId) == 1) line += " offscreen";
  VARIANT r = Property(e.Node, UIA_BoundingRectanglePropertyId);
  // The bounding rectangle arrives as four doubles, left, top, width and height, printed rounded,
  // such as " at 0,0 401x568".
  if (r.vt == (VT_ARRAY | VT_R8) && r.parray) {
    double* d = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(r.parray, reinterpret_cast<void**>(&d)))) {
      char box[96];
      std::snprintf(box, sizeof box, " at %.0f,%.0f %.0fx%.0f", d[0], d[1], d[2], d[3]);
      line += box;
      SafeArrayUnaccessData(r.parray);
    }
  }
  VariantClear(&r);
  VARIANT label = Property(e.Node, UIA_LabeledByPropertyId);
  HUIANODE labelNode = nullptr;
  // A labelling element comes as an IUnknown in the VARIANT. Once it has become a node, that node
  // is released; otherwise the VARIANT itself is cleared.
  if (label.vt == VT_UNKNOWN && label.punkVal && SUCCEEDED(Api.NodeFromVariant(&label, &labelNode)) && labelNode) {
    line += " labelled-by \"" + Text(labelNode, UIA_NamePropertyId) + "\"";
    Api.NodeRelease(labelNode);
  } else {
    VariantClear(&label);
  }
  return line;
}

// Every element under node, depth first, in the provider's order.
void Walk(HUIANODE node, int depth, std::vector<TElement>& out) {
  TElement e;
  e.Node = node;
  e.Depth = depth;
  // A missing control type reads as 0, which TypeName prints as "other".
  e.ControlType = Number(node, UIA_ControlTypePropertyId, 0);
  e.Name = Text(node, UIA_NamePropertyId);
  out.push_back(e);
  // Each sibling is fetched from the previous child, so a level is walked one step at a time until
  // Navigate returns nullptr.
  for (HUIANODE child = Navigate(node, NavigateDirection_FirstChild); child;
       child = Navigate(child, NavigateDirection_NextSibling))
    Walk(child, depth + 1, out);
}

// Collects the visible top-level windows of the program's window class. The capture-free lambda
// converts to the callback type, gets the vector through LPARAM, and returns TRUE so enumeration
// goes on.
std::vector<HWND> ProgramWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM list) -> BOOL {
        wchar_t name[64];
        if (IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 64) && std::wstring(name) == L"VeloriaForm")
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Flattens the trees of all program windows into one list; a window whose root node cannot be had
// is reported and skipped.
std::vector<TElement> Everything() {
  std::vector<TElement> all;
  for (HWND hwnd : ProgramWindows()) {
    HUIANODE root = nullptr;
    const HRESULT hr = Api.NodeFromHandle(hwnd, &root);
    if (FAILED(hr) || !root) {
      std::printf("UiaNodeFromHandle failed: 0x%08lx\n", static_cast<unsigned long>(hr));
      continue;
    }
    Walk(root, 0, all);
  }
  return all;
}

// Acts on the first element matching both the name and the control type, so a text sharing a
// button's name is passed over. Exactly one call is made, and its HRESULT is printed and decides
// the exit code.
int Act(const std::string& name, int controlType, PATTERNID pattern, HRESULT(WINAPI* call)(HUIAPATTERNOBJECT)) {
  for (const TElement& e : Everything()) {
    if (e.Name != name || e.ControlType != controlType) continue;
    HUIAPATTERNOBJECT object = nullptr;
    HRESULT hr = Api.GetPatternProvider(e.Node, pattern, &object);
    if (FAILED(hr) || !object) {
      std::printf("no pattern %d on \"%s\": 0x%08lx\n", int(pattern), name.c_str(), static_cast<unsigned long>(hr));
      return 1;
    }
    hr = call(object);
    Api.PatternRelease(object);
    std::printf("%s: 0x%08lx\n", name.c_str(), static_cast<unsigned long>(hr));
    return SUCCEEDED(hr) ? 0 : 1;
  }
  std::printf("no %s named \"%s\"\n", TypeName(controlType), name.c_str());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (!Load(Api)) return 1;
  // Utf8 with -1 keeps the terminating null inside the string; building the result from c_str()
  // cuts it there, so the comparisons below see the bare text.
  const std::string command = argc > 1 ? Utf8(argv[1], -1).c_str() : "";
  const std::string name = argc > 2 ? Utf8(argv[2], -1).c_str() : "";
  if (command == "tree") {
    const auto all = Everything();
    for (const TElement& e : all) std::printf("%s\n", Describe(e).c_str());
    // Exits 1 when no program window gave any element.
    return all.empty() ? 1 : 0;
  }
  // 50002 and 50000 are the check-box and button ids that TypeName names.
  if (command == "toggle" && !name.empty()) return Act(name, 50002, UIA_TogglePatternId, Api.Toggle);
  if (command == "invoke" && !name.empty()) return Act(name, 50000, UIA_InvokePatternId, Api.Invoke);
  std::fprintf(stderr, "usage: uia-client tree | toggle NAME | invoke NAME\n");
  return 2;
}
