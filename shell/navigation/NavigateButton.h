#pragma once
// Page-to-page navigation bound to buttons: showing and hiding views, or
// moving to the next scene in the build.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"

namespace qv {

class NavigateButton : public Cloneable<NavigateButton> {
  public:
    explicit NavigateButton(AppProcess& app) : app_(&app) {}

    void ToNextPage();           // show NextPage, hide CurrentPage
    void ToPreviousPage();       // hide CurrentPage, show PreviousPage
    void ToNextPageCurrentOn();  // show NextPage only
    void PopUpClose();           // hide CurrentPage
    void ToNextScene();          // load the scene one build position on

    void remap(const ViewMap& map) override;

    View* CurrentPage = nullptr;
    View* NextPage = nullptr;
    View* PreviousPage = nullptr;

  protected:
    static void show(View* v, bool on) {
        if (v) v->setActive(on);
    }
    AppProcess* app_;
};

}  // namespace qv
