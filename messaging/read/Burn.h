#pragma once
// The burn of a confirmed note. ParticleScript sits on the burn view
// ("BurningAnimation", whose animator plays the burn clip): when shown it hides
// the paper and lights the fire on the captured picture. PaperController ends
// it (bound to the clip's end): the paper comes back with the next note.
// seeMsgBtnController makes the buttons usable when the reading screen goes.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

inline const Color kBurningTimeColor = Color::rgb255(31, 45, 58);

class ParticleScript : public Component {
  public:
    explicit ParticleScript(AppProcess& app) : app_(app) {}

    View* TimeText = nullptr;
    View* FireBurn = nullptr;  // the picture of the paper that burns
    View* Paper = nullptr;

    void onEnable() override { Burn(); }
    void Burn();
    void PlayAnimation();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(TimeText, "TimeText");
        need(FireBurn, "FireBurn");
        need(Paper, "Paper");
    }
};

class PaperController : public Component {
  public:
    explicit PaperController(AppProcess& app) : app_(app) {}

    View* Paper = nullptr;
    View* ParticleSys = nullptr;  // the burn view
    View* TimeText = nullptr;
    View* BurnAfterText = nullptr;
    View* ConfirmButton = nullptr;
    View* ReplyButton = nullptr;
    View* ExitButton = nullptr;
    View* BackButton = nullptr;
    View* ReportButton = nullptr;

    void PaperOn();
    void MakeButtonInteractable();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(Paper, "Paper");
        need(ParticleSys, "ParticleSys");
        need(TimeText, "TimeText");
        need(BurnAfterText, "BurnAfterText");
        need(ConfirmButton, "ConfirmButton");
        need(ReplyButton, "ReplyButton");
        need(ExitButton, "ExitButton");
        need(BackButton, "BackButton");
        need(ReportButton, "ReportButton");
    }
};

class seeMsgBtnController : public Component {
  public:
    View* burn = nullptr;  // carries the PaperController
    void onDisable() override;

    void requireViews(RequiredViews& need) const override { need(burn, "burn"); }
};

}  // namespace qv
