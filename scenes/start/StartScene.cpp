// The start scene (build position 0): the loading animation, the choice
// between a new account and signing in with a private key, the new-PIN pad
// "Pin", the unlock pad under "PinForAutoLogin", the introduction, and the
// loader shown while the main scene comes up.
//
// Pages are stacked on "StartCanvas" in draw order; "Welcome" is the base.
// Entering this scene always means the app is locked.
#include "identity/pin/LoadingPage.h"
#include "identity/pin/PinNumberView.h"
#include "identity/pin/PinScreenManagers.h"
#include "identity/pin/SignInNextSceneBtn.h"
#include "identity/pin/SignIn_Mgr.h"
#include "identity/pin/UnlockedIdentity.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Ui.h"
#include "push/NotificationManager.h"
#include "scenes/Scenes.h"
#include "scenes/start/PinPadLayout.h"
#include "scenes/start/StartTheme.h"
#include "shell/decorations/AskPermission.h"
#include "shell/decorations/GhostPictures.h"
#include "shell/decorations/ImageChanger.h"
#include "shell/decorations/SetAsideNotice.h"
#include "shell/decorations/TextChanger.h"
#include "shell/decorations/UrlButtonControl.h"
#include "shell/decorations/VersionLabel.h"
#include "shell/fps/FpsController.h"
#include "shell/navigation/NavigateButton.h"
#include "shell/navigation/NextBackButton.h"
#include "shell/onboarding/Onboarding.h"
#include "shell/onboarding/ScreenBarStopper.h"
#include "shell/signout/TempLogoutBtn.h"

namespace qv {
namespace {

using namespace starttheme;
namespace pad = pinpadlayout;

// Used both as the length of the loading clip and as the time of its last event, so the two stay
// together when it is changed.
constexpr float kLoadingSeconds = 1.2f;
constexpr float kWideButtonW = 320;
constexpr float kWideButtonH = 56;
const char* const kPrivacyUrl = "https://quorvel.example/privacy";

// Gives the page the full screen size and an opaque-looking background of its own, so that a page
// stacked later covers the ones beneath it.
View& darkPage(View& parent, const std::string& name) {
    View& p = ui::page(parent, name, kBackground);
    p.size = {kScreenW, kScreenH};
    return p;
}

// Centred horizontally, so callers choose just the height. The corner radius is half the button
// height, 28, which makes the ends round; a secondary button differs in its fill colour alone.
View& wideButton(View& parent, const std::string& name, const std::string& label, float y,
                 bool primary = true) {
    View& b = ui::button(parent, name, label, {0, y}, {kWideButtonW, kWideButtonH},
                         primary ? kPrimary : kSurface, kWhite, kWideButtonH / 2);
    ui::label(b).fontSize = 18;
    return b;
}

// A ghost and a slogan, changed each time the view is shown.
void ghostAndSlogan(View& parent, AppProcess& app, float ghostY, float textY, bool isLoading) {
    // The picture set here is a starting value. ImageChanger and TextChanger sit on the parent,
    // not on the ghost or the slogan, so it is the parent being shown that matters to them.
    View& ghost = ui::image(parent, "GhostImage", {0, ghostY}, {150, 150});
    ghost.image = ghostPicture(1);
    auto& images = parent.add<ImageChanger>();
    images.GhostImage = &ghost;
    View& slogan = ui::text(parent, "LoadingText", "", {0, textY}, {330, 64}, 21, kWhite);
    auto& texts = parent.add<TextChanger>(app);
    texts.LoadingText = &slogan;
    texts.IsLoading = isLoading;
}

// Returns the loader hidden; whoever receives the reference has to show it. Two are built, one for
// the PIN pads and one for the end of the tour, which differ in name and in the isLoading flag
// passed to TextChanger.
View& buildSceneLoader(View& canvas, AppProcess& app, const std::string& name, bool isLoading) {
    View& loader = darkPage(canvas, name);
    ghostAndSlogan(loader, app, 90, -40, isLoading);
    ui::text(loader, "Hint", "Opening your notes\u2026", {0, -300}, {300, 24}, 15, kMuted);
    loader.setActive(false);
    return loader;
}

// Filled step by step by the builders below, so an entry is null until its builder has run. The
// pointers do not own the views, which belong to the canvas tree.
struct Pages {
    View* welcome = nullptr;
    View* signIn = nullptr;
    View* pin = nullptr;
    View* autoLogin = nullptr;
    View* onboarding = nullptr;
    View* sceneLoader = nullptr;
};

// Holds the page table for the lambdas of the scene's buttons.
struct ScenePages : Component {
    Pages pages;
};

// The base page stays active, while the pages stacked on it start hidden, apart from the loading
// canvas. Its clear background lets the colour of the canvas show through.
void buildWelcome(View& canvas, AppProcess& app, Pages& pages) {
    View& welcome = ui::page(canvas, "Welcome", ui::kClear);
    pages.welcome = &welcome;
    View& ghost = ui::image(welcome, "GhostImage", {0, 190}, {150, 150});
    ghost.image = ghostPicture(1);
    welcome.add<ImageChanger>().GhostImage = &ghost;
    ui::text(welcome, "Title", "Quorvel", {0, 70}, {340, 50}, 40, kWhite);
    ui::text(welcome, "Tagline", "Private notes, burnt after reading.", {0, 24}, {340, 24}, 16,
             kMuted);

    // Neither of these two buttons gets a click handler here, because the pages they open do not
    // exist yet. buildStartScene finds them by name and wires them, so a rename must be made there
    // too.
    wideButton(welcome, "SignUpBtn", "Create a new account", -150);
    wideButton(welcome, "SignInBtn", "I have a private key", -220, false);

    View& privacy = ui::button(welcome, "PrivacyBtn", "How your privacy is kept", {0, -300},
                               {260, 36}, ui::kClear, kMuted, 0);
    ui::label(privacy).fontSize = 14;
    auto& url = privacy.add<UrlButtonControl>(app);
    url.WebURL = kPrivacyUrl;
    ui::onClick(privacy, [&url] { url.OnURLBtnClick(); });

    View& version = ui::text(welcome, "VersionText", "", {0, -392}, {200, 20}, 12, kMuted);
    welcome.add<GeneralDefault>(app).versionString = &version;

    // Starts empty and hidden, and takes no part in the page unless SetAsideNotice, which holds
    // the view, has something to show.
    View& notice = ui::text(welcome, "SetAsideNotice", "", {0, -70}, {340, 90}, 14, kError);
    notice.setActive(false);
    welcome.add<SetAsideNotice>(app).NoticeText = &notice;
}

// The back button asks SignIn_Mgr where to go, and SignIn_Mgr answers through its closePage and
// toNextPage callbacks. Those are set at the end of buildStartScene, once the unlock page they may
// lead to has been built.
void buildSignIn(View& canvas, AppProcess& app, Pages& pages) {
    View& signIn = darkPage(canvas, "SignIn");
    pages.signIn = &signIn;
    View& panel = ui::node(signIn, "SignInPanel");
    View& back = pad::backButton(panel);
    pad::header(panel, "Sign in",
                "Paste the private key of your account:\n64 characters, 0-9 and a-f.");

    View& input = ui::input(panel, "PrivateKeyInput", "Private key", {0, 140}, {340, 120});
    input.multiline = true;
    input.fontSize = 16;
    View& bytes = ui::text(panel, "ShowPrivateKeyByte", "Bytes : 0/64", {110, 52}, {120, 22}, 14,
                           kMuted, TextAlign::Right);
    View& paste =
        ui::button(panel, "PasteBtn", "Paste", {-125, 52}, {90, 34}, kSurface, kWhite, 17);
    ui::label(paste).fontSize = 15;
    // A paste replaces the whole field instead of adding to it, since a key is entered as one
    // piece. An empty clipboard text is passed on as well and so empties the field.
    ui::onClick(paste, [&app, &input] {
        if (app.clipboard) input.setInputText(app.clipboard->getText());
    });
    View& error = ui::text(panel, "ErrorMsg", "", {0, 8}, {340, 40}, 15, kError);
    error.setActive(false);

    ui::text(panel, "Note", "The key stays on this phone. Next you choose a PIN that unlocks it.",
             {0, -40}, {320, 44}, 14, kMuted);
    View& confirm = wideButton(panel, "SignInConfirmBtn", "Continue", -300);

    auto& mgr = panel.add<SignIn_Mgr>(app);
    mgr.PrivateKeyInput = &input;
    mgr.ErrorMsg = &error;
    mgr.ShowPrivateKeyByte = &bytes;
    mgr.BackBtn = &back;
    ui::onClick(confirm, [&mgr] { mgr.SignIn(); });
    ui::onClick(back, [&mgr] { mgr.Back(); });
    signIn.setActive(false);
}

// The new-PIN pad: sign-up from the welcome page, or the PIN of a pasted key.
void buildNewPin(View& canvas, AppProcess& app, Pages& pages) {
    // Needs buildWelcome to have run, because Login_Mgr is added to the welcome page further down.
    // The page serves both ways to a new PIN, so its controllers are spread over the pad, this
    // page and the welcome page.
    View& pin = darkPage(canvas, "Pin");
    pages.pin = &pin;
    View& back = pad::backButton(pin);
    pad::header(pin, "Choose a PIN", "Four digits that unlock Quorvel on this phone");
    pad::PadViews views = pad::build(pin, "PinPad");
    // The controller sits on the pad node, below the page. buildStartScene later reaches it with
    // getInChildren to hand it the scene loader.
    auto& pinPad = views.pad->add<PinNumberView>(app);
    pinPad.EnterVerifyPin = views.prompt;
    pinPad.dots = views.dots;
    pad::bindKeys(views, pinPad);
    // PinNumberView, PIN_Mgr and Login_Mgr are given the same four dot views, so a change made by
    // one of them is visible to the others.
    pin.add<PIN_Mgr>(app).dots = views.dots;
    pages.welcome->add<Login_Mgr>(app).dots = views.dots;

    // After sign-up: the account is made; go on, or take the tour first.
    View& done = darkPage(pin, "SignUpPanel");
    // The panel is a full-size child of the PIN page, added after the pad and the back button, so
    // it covers both when shown.
    View& ghost = ui::image(done, "GhostImage", {0, 170}, {150, 150});
    ghost.image = ghostPicture(5);
    ui::text(done, "Title", "You're all set", {0, 50}, {340, 40}, 30, kWhite);
    ui::text(done, "Body",
             "Your account was made on this phone. Keep a copy of your private key: "
             "Settings \u203a Security shows it.",
             {0, -20}, {320, 70}, 15, kMuted);
    View& next = wideButton(done, "NextSceneBtn", "Start", -220);
    // Start begins disabled. SignInNextSceneBtn is handed the button, and a tap reaches
    // PopUpNextScene once interactable has been set.
    next.interactable = false;
    done.add<SignInNextSceneBtn>(app).NextSceneBtn = &next;
    ui::onClick(next, [&pinPad] { pinPad.PopUpNextScene(); });
    View& tour = wideButton(done, "TourBtn", "Take the tour", -290, false);
    done.setActive(false);
    pinPad.SignUpPanel = &done;

    // PreviousPage stays unset here because the unlock page is built after this one; the last line
    // of buildStartScene fills it in.
    auto& nav = back.add<NextBackButton>(app);
    nav.CurrentPage = &pin;
    ui::onClick(back, [&nav] { nav.ClosePINOpenSignIn(); });
    pin.setActive(false);
    // The tour replaces both pages; its page exists once the onboarding is built.
    auto& toTour = tour.add<NextBackButton>(app);
    // NextPage is missing on purpose at this point and is filled in by buildOnboarding. Both the
    // panel and the PIN page around it are named, as the tour has to close the two of them.
    toTour.CurrentPage = &done;
    toTour.PreviousPage = &pin;
    ui::onClick(tour, [&toTour] { toTour.DisableTwoPagesGoNext(); });
}

void buildAutoLogin(View& canvas, AppProcess& app, Pages& pages) {
    View& autoLogin = darkPage(canvas, "PinForAutoLogin");
    pages.autoLogin = &autoLogin;
    // Pad and header get a node of their own, so the warning pop-up can be its sibling: added
    // later, it is drawn over the pad.
    View& unlock = ui::node(autoLogin, "UnlockPin");
    pad::header(unlock, "Welcome back", "Enter your PIN to open Quorvel");
    pad::PadViews views = pad::build(unlock, "PinPad");
    auto& pinPad = views.pad->add<PinNumberView>(app);
    pinPad.EnterVerifyPin = views.prompt;
    pinPad.dots = views.dots;
    pad::bindKeys(views, pinPad);
    unlock.add<PIN_Mgr>(app).dots = views.dots;

    View& forgot =
        ui::button(unlock, "ForgotBtn", "Forgot PIN?", {0, -350}, {200, 40}, ui::kClear, kMuted, 0);
    ui::label(forgot).fontSize = 15;

    // A PIN cannot be recovered: the way back is the private key.
    View& warning = ui::popup(autoLogin, "WarningPopup");
    // Covers the full screen and takes the taps beside the card, which would otherwise reach the
    // PIN keys beneath.
    ui::panel(warning, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& card = ui::panel(warning, "Card", kCard, {}, {330, 290}, 20);
    ui::text(card, "Title", "Forgot your PIN?", {0, 105}, {290, 30}, 21, kInk);
    ui::text(card, "Body",
             "A PIN cannot be recovered. Sign in with your private key and choose a new "
             "PIN. Until then the account on this phone stays as it is.",
             {0, 25}, {290, 100}, 15, Color::rgb255(90, 100, 120));
    View& useKey = ui::button(card, "UseKeyBtn", "Sign in with my key", {0, -60}, {280, 48},
                              kPrimary, kWhite, 24);
    View& cancel = ui::button(card, "CancelBtn", "Cancel", {0, -115}, {280, 40}, ui::kClear,
                              Color::rgb255(90, 100, 120), 20);
    // The pad controller also knows the pop-up, so it is not opened by the Forgot button alone if
    // the controller chooses to show it.
    pinPad.WarningPopup = &warning;
    ui::onClick(forgot, [&warning] { warning.setActive(true); });
    ui::onClick(cancel, [&warning] { warning.setActive(false); });
    auto& toSignIn = useKey.add<NavigateButton>(app);
    toSignIn.CurrentPage = &autoLogin;
    toSignIn.NextPage = pages.signIn;
    ui::onClick(useKey, [&toSignIn, &warning] {
        // Closed before leaving: a child keeps its own active flag, so the pop-up would still be
        // open the next time the unlock page is shown.
        warning.setActive(false);
        toSignIn.NextPage->setActive(false);  // shown afresh: cleared input, back leads here
        toSignIn.ToNextPage();
    });
    autoLogin.setActive(false);
}

// Needs buildNewPin to have run, as it completes the tour button made there. Onboarding is the
// controller: the buttons, the pictures, the texts and the bar are all handed to it, and the bar's
// clip calls back into it at the end.
void buildOnboarding(View& canvas, AppProcess& app, Pages& pages) {
    View& page = darkPage(canvas, "Onboarding");
    pages.onboarding = &page;
    // The path repeats the names given in buildNewPin, and the NextBackButton must already sit on
    // the button. Renaming either view breaks this lookup.
    pages.pin->at("SignUpPanel/TourBtn").get<NextBackButton>()->NextPage = &page;
    auto& intro = page.add<Onboarding>(app);
    intro.OnboardingPage = &page;

    // The progress bar is the page animation: it runs to the next page mark.
    constexpr float kBarW = 300;
    View& bar = ui::node(page, "ProgressBar", {0, 360}, {kBarW, 6});
    bar.add<ViewMotion>(ViewMotion::None);
    ui::panel(bar, "Track", kSurface, {}, {kBarW, 6}, 3);
    // Starts as a sliver 1 wide at the left end of the track, x -150. ProgressBarFill is given the
    // full width of 300 to work from.
    View& fill = ui::panel(bar, "Fill", kPrimary, {-kBarW / 2, 0}, {1, 6}, 3);
    fill.setActive(false);
    // The clip lasts four seconds with a page mark at each full second. Speed 0 holds it at the
    // start, so the bar does not move until a speed is set.
    Animator& clip = bar.addAnimator(4.f);
    clip.speed = 0;
    clip.setFloat("Animation Speed", 0);
    auto& stopper = bar.add<ScreenBarStopper>(app);
    stopper.AnimationBar = &bar;
    auto& drawFill = bar.add<ProgressBarFill>();
    drawFill.AnimationBar = &bar;
    drawFill.Fill = &fill;
    drawFill.fullWidth = kBarW;
    // Marks fall at 1, 2, 3 and 4 seconds, and each one stops the bar until it is started again.
    for (int mark = 1; mark <= 4; ++mark)
        clip.addEvent(static_cast<float>(mark), [&stopper] { stopper.StopAnimation(); });
    // Shares the time of the fourth mark, so the end of the clip has two events: the stop
    // registered in the loop and this one, which tells the controller that the last level is
    // reached.
    clip.addEvent(4.f, [&intro] { intro.LevelStop(); });
    intro.LevelControllingAnimation = &bar;

    // Three tables read by the same index, so their order must match: index 2 puts ghost 7 into
    // OnboardingSendQuorvel. An added picture needs an entry in each table and a higher loop
    // bound.
    View** pictures[] = {&intro.OnboardingAddFriend, &intro.OnboardingGroupFriend,
                         &intro.OnboardingSendQuorvel, &intro.OnboardingReadQuorvel,
                         &intro.OnboardingEnjoyQuorvel};
    const char* names[] = {"OnboardingAddFriend", "OnboardingGroupFriend", "OnboardingSendQuorvel",
                           "OnboardingReadQuorvel", "OnboardingEnjoyQuorvel"};
    const int ghosts[] = {2, 3, 7, 9, 1};
    for (int i = 0; i < 5; ++i) {
        View& pic = ui::image(page, names[i], {0, 150}, {220, 220});
        pic.image = ghostPicture(ghosts[i]);
        // The five pictures share one position, so just the first may be visible at the start.
        pic.setActive(i == 0);
        *pictures[i] = &pic;
    }
    intro.OnboardingHeader =
        &ui::text(page, "OnboardingHeader", "", {0, -30}, {340, 40}, 28, kWhite);
    intro.OnboardingContents =
        &ui::text(page, "OnboardingContents", "", {0, -95}, {330, 60}, 17, kMuted);

    View& next = wideButton(page, "NextButton", "Next", -300);
    ui::onClick(next, [&intro] { intro.OnboardingNextButton(); });
    intro.NextButton = &next;
    // Lies exactly where Next is, hence hidden. The controller holds both buttons so that one can
    // take the place of the other.
    View& start = wideButton(page, "StartQuorvelButton", "Start Quorvel", -300);
    ui::onClick(start, [&intro] { intro.StartQuorvel(); });
    start.setActive(false);
    intro.StartQuorvelButton = &start;

    // After the tour the account is unlocked already: this loader leads on.
    intro.SceneLoader = &buildSceneLoader(canvas, app, "OnboardingLoader", true);
    page.setActive(false);
}

void buildLoadingCanvas(View& canvas, AppProcess& app, Pages& pages) {
    View& loading = darkPage(canvas, "LoadingCanvas");
    loading.add<ViewMotion>(ViewMotion::None);
    ghostAndSlogan(loading, app, 90, -40, false);
    auto& page = loading.add<LoadingPage>(app);
    page.PinForAutoLogin = pages.autoLogin;
    page.LoadingCanvas = &loading;
    Animator& clip = loading.addAnimator(kLoadingSeconds);
    clip.addEvent(0, [&page] { page.StartLoadingAnimation(); });
    clip.addEvent(kLoadingSeconds, [&page] { page.LoadingAnimationDone(); });
}

}  // namespace

// Clears old state, builds the pages, then joins them. The joining comes last because many links
// point to a page built later than the button that uses it.
void buildStartScene(View& sceneRoot, AppProcess& app) {
    // Comes before any component is added, so that nothing built below can still find an identity
    // left from before the lock.
    forgetUnlockedIdentity(app);
    finishPendingSignOut(app);  // before anything asks whether an account exists

    View& canvas = ui::page(sceneRoot, "StartCanvas", kBackground);
    canvas.size = {kScreenW, kScreenH};
    canvas.add<FpsController>(app);  // first, so that its policy start precedes every flag
    canvas.add<AskPermission>(app);
    // A resume lands here (every pause loads this scene): notifications go.
    canvas.add<NotificationManager>(app);

    // The pages refer to each other; the table lives as long as the scene.
    auto& pages = canvas.add<ScenePages>().pages;
    // The order matters twice. Later pages are drawn over earlier ones, and some builders use
    // earlier results: the new-PIN page needs the welcome page, the unlock page needs sign-in,
    // onboarding needs the new-PIN page, and the loading canvas needs the unlock page.
    buildWelcome(canvas, app, pages);
    buildSignIn(canvas, app, pages);
    buildNewPin(canvas, app, pages);
    buildAutoLogin(canvas, app, pages);
    buildOnboarding(canvas, app, pages);
    pages.sceneLoader = &buildSceneLoader(canvas, app, "SceneLoader", false);
    // Built last, so that it covers the other pages while the scene starts.
    buildLoadingCanvas(canvas, app, pages);

    // The pads show the same loader while the main scene comes up.
    for (View* pinPage : {pages.pin, pages.autoLogin})
        if (auto* p = pinPage->getInChildren<PinNumberView>()) p->SceneLoader = pages.sceneLoader;

    // Sign-in's back button: close (back to the welcome page), or, with an
    // account on the device, lead on to the unlock pad.
    View& back = pages.signIn->at("SignInPanel/BackBtn");
    // One navigation component serves both answers of the back button: PreviousPage for closing,
    // NextPage for going on to the unlock pad.
    auto& nav = back.add<NextBackButton>(app);
    nav.CurrentPage = pages.signIn;
    nav.NextPage = pages.autoLogin;
    nav.PreviousPage = pages.welcome;
    auto* mgr = pages.signIn->getInChildren<SignIn_Mgr>();
    // SignIn_Mgr decides which callback to run, and the callbacks only move between pages. They
    // hold nav by reference, so the back button has to live as long as the manager; here both hang
    // under the sign-in page.
    mgr->closePage = [&nav] { nav.ToPreviousPage(); };
    mgr->toNextPage = [&nav] { nav.ToNextPage(); };
    View& signInBtn = pages.welcome->at("SignInBtn");
    auto& toSignIn = signInBtn.add<NextBackButton>(app);
    toSignIn.CurrentPage = pages.welcome;  // shown again on the way back: no key waits then
    toSignIn.NextPage = pages.signIn;
    ui::onClick(signInBtn, [&toSignIn] { toSignIn.ToNextPage(); });
    View& signUpBtn = pages.welcome->at("SignUpBtn");
    // Gets no CurrentPage, unlike the sign-in button above: the PIN page is opened as a pop-up
    // over the welcome page.
    auto& toPin = signUpBtn.add<NextBackButton>(app);
    toPin.NextPage = pages.pin;
    ui::onClick(signUpBtn, [&toPin] { toPin.OpenPopUp(); });
    // Completes the back button from buildNewPin, now that the unlock page exists.
    // ClosePINOpenSignIn works with this pointer and the CurrentPage set there.
    pages.pin->at("BackBtn").get<NextBackButton>()->PreviousPage = pages.autoLogin;
}

}  // namespace qv
