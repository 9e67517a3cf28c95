// A window built in code on the GTK platform, for the screen-reader test of
// the bridge alone: one switch row at start; switching it on adds a second
// row at run time, which assistive technology must then see with nothing
// told to the bridge. Titled "Veloria" so that the end-to-end helpers find
// it; closed like the program, by the window manager's request.

#include <string>

#include "backends/linux/gtk/gtk_platform.h"
#include "fmx/forms.h"
#include "fmx/std_ctrls.h"

namespace {

class TGrowingForm : public fmx::TForm {
public:
  TGrowingForm() : fmx::TForm(nullptr) {
    SetCaption("Veloria");
    SetClientWidth(300);
    SetClientHeight(200);
    fmx::TSwitch* first = AddRow("Première ligne", 0);
    first->SetOnSwitch([this](rtl::TObject*) {
      if (!FAdded) FAdded = AddRow("Ligne ajoutée", 62);
    });
  }

  void CloseRequested() override { fmx::Platform().Terminate(); }

private:
  fmx::TSwitch* AddRow(const std::string& caption, float top) {
    auto* row = new fmx::TLayout(this);
    row->SetParent(this);
    row->SetAlign(fmx::TAlignLayout::Top);
    row->SetPositionY(top);
    row->SetHeight(62);
    auto* label = new fmx::TLabel(this);
    label->SetParent(row);
    label->SetAlign(fmx::TAlignLayout::Client);
    label->SetText(caption);
    auto* sw = new fmx::TSwitch(this);
    sw->SetParent(row);
    sw->SetAlign(fmx::TAlignLayout::Right);
    sw->SetMargins({5, 15, 15, 15});
    return sw;
  }

  fmx::TSwitch* FAdded = nullptr;
};

}  // namespace

int main() {
  linux_gtk::TGtkPlatform platform;
  fmx::SetPlatform(&platform);
  {
    TGrowingForm form;
    form.Show();
    platform.Run();
  }
  fmx::SetPlatform(nullptr);
  return 0;
}
