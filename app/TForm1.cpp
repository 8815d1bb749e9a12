#include "app/TForm1.h"

#include "platform/controls/AccessibleValue.h"
#include "platform/controls/DropPaths.h"
#include "platform/controls/Fonts.h"
#include "platform/controls/SkinResources.h"
#include "platform/controls/TApplication.h"
#include "platform/core/WaysIn.h"
#include "platform/files/SettingsFolder.h"
#include "platform/windowsystem/WindowCaption.h"
#include "playback/ClockText.h"
#include "playlist/MediaKinds.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QToolTip>

#include <utility>

namespace {

// A handler as Qt calls it: a way in, kept while the player opens a file (WaysIn), and an error
// it raises is shown right here (see TApplication::RunShowingErrors). Handlers take the first
// arguments of their signal, or none.
template <typename... Args>
auto Guarded(TForm1* window, void (TForm1::*handler)(Args...))
{
    return [window, handler](Args... arguments) {
        WaysIn::Run(window, [=] { TApplication::RunShowingErrors([&] { (window->*handler)(arguments...); }); });
    };
}

// Code that Qt calls, run as a way in.
void RunAsWayIn(QObject* owner, std::function<void()> code)
{
    WaysIn::Run(owner, [code = std::move(code)] { TApplication::RunShowingErrors(code); });
}

// The open dialogs' filter: the designed nine, then every kind of MediaKinds.cmake that the nine
// do not name, media and playlists apart.
QString OpenDialogFilter()
{
    const QString designed = QStringLiteral("мп3|*.mp3|мпг фил|*.mpg|м3у плей лист|*.m3u|ави фил|*.avi|"
                                            "огг фил|*.ogg|миди фил|*.mid|ваф фил|*.wav|вма фил|*.wma|"
                                            "любые филы|*.*");
    QStringList media, playlists;
    for (const MediaKind& kind : kMediaKinds) {
        const QString pattern = QStringLiteral("*.") + QLatin1String(kind.Extension);
        if (designed.split(u'|').contains(pattern))
            continue;
        (kind.Role == MediaRole::playlist ? playlists : media).append(pattern);
    }
    return designed + QStringLiteral("|другие медиа|") + media.join(u';')
        + QStringLiteral("|другие плей листы|") + playlists.join(u';');
}

} // namespace

TForm1::TForm1(TForm1Services services, QWidget* parent)
    : QWidget(parent),
      MediaPlayer1(services.MediaPlayer),
      OpenDialog1(services.Dialogs),
      OpenDialog2(services.Dialogs),
      SaveDialog1(services.Dialogs),
      m_dialogs(services.Dialogs),
      m_volume(services.Volume),
      m_probe(services.Probe),
      m_existence(services.Existence),
      m_lookups(services.Lookups)
{
    // The layout: every control at its place with its texts, colours and flags.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setupUi(this);
    setFixedSize(402, 415);
    move(295, 119); // where the window first appears; the settings move it on activation
    setWindowIcon(QPixmap::fromImage(LoadWindowIcon()));
    // The name a taskbar shows beside the icon: the application's title, while the caption types
    // out the track's name or stands blank.
    if (const TApplication* application = TApplication::Instance())
        setWindowIconText(application->Title());
    Image15->SetPicture(LoadDecorativePicture(devicePixelRatioF()));
    // Lists, panels, radio buttons and the button lie above the pictures and labels beside them.
    for (QWidget* control : std::initializer_list<QWidget*> {
             ListBox1, ListBox2, ListBox3, Panel1, RadioButton1, RadioButton2, RadioButton3, Panel2,
             Button1, Panel3})
        control->raise();
    setMouseTracking(true);
    // A disabled control hands plain pointer moves on to the window only when it tracks the mouse:
    // the position bar, disabled until a track plays, then counts as bare window.
    Panel1->setMouseTracking(true);

    OpenDialog1.Options = {
        .Title = QStringLiteral("Этот режим НЕ добавляет папки !!!"),
        .Filter = OpenDialogFilter(),
        .FilterIndex = 9,
        .AllowMultiSelect = true,
        .ShowHidden = true,
        .CreatePrompt = true,
        .NoDereferenceLinks = true,
        .Resizable = false,
    };
    OpenDialog2.Options = {
        .Title = QStringLiteral("Добавить файлы"),
        .Filter = OpenDialog1.Options.Filter,
        .FilterIndex = 9,
        .AllowMultiSelect = true,
        .Resizable = true,
    };
    SaveDialog1.Options = {
        .Title = QStringLiteral("сохранить плей лист"),
        .Filter = QStringLiteral("плей лист|*.m3u;*.m3u8"), // .m3u8 is the same format
        .FilterIndex = 1,
        .DefaultExt = QStringLiteral("*.m3u"),
        .Resizable = true,
    };
    MT1.setInterval(300);
    m_trackReadWait.setSingleShot(true);

    BindEvents();
    BindCommands();
    SetAccessibleValueText(*TrackBar1, QAccessible::Slider, [this] {
        return QStringLiteral("%1 %").arg(qRound(TrackBar1->value() * 100.0 / TrackBar1->maximum()));
    });
    SetAccessibleValueText(*Panel1, QAccessible::Slider, [this] {
        return QStringLiteral("%1 из %2").arg(ClockText(MediaPlayer1.Position()), ClockText(MediaPlayer1.Length()));
    });

    // Files dropped from the file manager reach WMDropFiles (dropEvent).
    setAcceptDrops(true);

    // Where the settings live; the settings file's path is kept in Button1's caption.
    SystemDir = SettingsFolder();
    m_settingsFolder = std::make_unique<HeldSettingsFolder>(SystemDir);
    Button1->setText(SystemDir);
    Button1->setText(Button1->text() + QStringLiteral("/"));
    Button1->setText(Button1->text() + QStringLiteral("mpsett.ini"));
    StartEngineForLastPlaylist();

    HintItemIndex = -1;
    if (TApplication* application = TApplication::Instance())
        application->OnShowHint = [this](THintInfo& hint) { ShowListHint(hint); };

    // The start volume: the slider takes the left channel (its change handler runs when that
    // differs from 0).
    WaveVolume = m_volume.GetVolume();
    TrackBar1->setValue(static_cast<int>(WaveVolume & 0xFFFF));
    InitialVolume = TrackBar1->value();

    // Black from the first paint.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    LoadFirstBitmaps();
    // The bitmap face of the design serves only scale 1 and its own size and weight.
    UseScalableFaceWhereNeeded(*this);

    MT1.start();
    FormCreate();
}

TForm1::~TForm1()
{
    MediaPlayer1.OnMovedToNextFile = nullptr;
    // The probe and the check outlive the window: their answers must not come to a window that is gone.
    StopTrackRead();
    StopMissingCheck();
    m_lookups.DropAll();
    // The application outlives the window: its hint handler must not call into a window that is gone.
    if (TApplication* application = TApplication::Instance())
        application->OnShowHint = nullptr;
}

void TForm1::FormCreate()
{
    // The start-up panel covers the whole client area until the first activation has restored
    // the settings and the last playlist.
    Panel3->setGeometry(rect());
}

void TForm1::BindEvents()
{
    connect(&MT1, &QTimer::timeout, this, Guarded(this, &TForm1::MT1Timer));
    connect(&m_trackReadWait, &QTimer::timeout, this, Guarded(this, &TForm1::GiveUpTrackRead));
    // The player has joined the next file to the track: the window follows at once, so that what
    // follows that one is decided while it plays.
    MediaPlayer1.OnMovedToNextFile = Guarded(this, &TForm1::FollowPlayer);

    // What follows the playing track is derived from the list's rows and the selected entry: any
    // change of either, whatever made it (an edit, a way in from outside, the path/name switch),
    // has it decided again, once for a whole burst of changes, as soon as the window's thread is
    // free. A change of the rows also makes random order draw anew, from the list as it now is.
    auto* decideNext = new QTimer(this);
    decideNext->setSingleShot(true);
    decideNext->setInterval(0);
    connect(decideNext, &QTimer::timeout, this, Guarded(this, &TForm1::RequeueNext));
    const auto selectionChanged = [decideNext] { decideNext->start(); };
    const auto rowsChanged = [this, decideNext] {
        m_randomPick = -1;
        decideNext->start();
    };
    QAbstractItemModel* rows = ListBox1->model();
    connect(rows, &QAbstractItemModel::rowsInserted, decideNext, rowsChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, decideNext, rowsChanged);
    connect(rows, &QAbstractItemModel::rowsMoved, decideNext, rowsChanged);
    connect(rows, &QAbstractItemModel::modelReset, decideNext, rowsChanged);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, decideNext, selectionChanged);

    // The picture buttons' handlers, null where a button has none.
    using Handler = void (TForm1::*)();
    struct PictureHandlers {
        TImage* picture;
        Handler click;
        Handler mouseDown = nullptr;
        Handler mouseMove = nullptr;
        Handler mouseUp = nullptr;
    };
    const PictureHandlers pictures[] = {
        {Im1, &TForm1::Im1Click, &TForm1::Im1MouseDown, &TForm1::Im1MouseMove, &TForm1::Im1MouseUp},
        {Image1, &TForm1::Image1Click, &TForm1::Image1MouseDown, &TForm1::Image1MouseMove, &TForm1::Image1MouseUp},
        {Image2, &TForm1::Image2Click, &TForm1::Image2MouseDown, &TForm1::Image2MouseMove, &TForm1::Image2MouseUp},
        {Image3, &TForm1::Image3Click, &TForm1::Image3MouseDown, &TForm1::Image3MouseMove, &TForm1::Image3MouseUp},
        {Image4, &TForm1::Image4Click, &TForm1::Image4MouseDown, &TForm1::Image4MouseMove, &TForm1::Image4MouseUp},
        {Image5, &TForm1::Image5Click, &TForm1::Image5MouseDown, &TForm1::Image5MouseMove, &TForm1::Image5MouseUp},
        {Image7, &TForm1::Image7Click, &TForm1::Image7MouseDown, nullptr, &TForm1::Image7MouseUp},
        {Image8, &TForm1::Image8Click, nullptr, &TForm1::Image8MouseMove, &TForm1::Image8MouseUp},
        {Image9, &TForm1::Image9Click, &TForm1::Image9MouseDown, &TForm1::Image9MouseMove, &TForm1::Image9MouseUp},
        {Image10, &TForm1::Image10Click, nullptr, nullptr, &TForm1::Image10MouseUp},
        {Image11, &TForm1::Image11Click},
        {Image12, &TForm1::Image12Click},
        {Image13, &TForm1::Image13Click},
        {Image14, &TForm1::Image14Click},
        {Image16, &TForm1::Image16Click},
    };
    for (const PictureHandlers& handlers : pictures) {
        TImage* picture = handlers.picture;
        connect(picture, &TImage::Click, this, Guarded(this, handlers.click));
        if (handlers.mouseDown)
            connect(picture, &TImage::MouseDown, this, Guarded(this, handlers.mouseDown));
        if (handlers.mouseMove)
            connect(picture, &TImage::MouseMove, this, Guarded(this, handlers.mouseMove));
        if (handlers.mouseUp)
            connect(picture, &TImage::MouseUp, this, Guarded(this, handlers.mouseUp));
    }

    // The position bar: the thumb's move handler takes the pointer's place in the thumb, and a
    // click on the bar takes the place on the bar.
    connect(Image6, &TImage::MouseDown, this, Guarded(this, &TForm1::Image6MouseDown));
    connect(Image6, &TImage::MouseMove, this, Guarded(this, &TForm1::Image6MouseMove));
    connect(Image6, &TImage::MouseUp, this, Guarded(this, &TForm1::Image6MouseUp));
    connect(Panel1, &TPanel::MouseUp, this, [this](Qt::MouseButton, int x) {
        RunAsWayIn(this, [this, x] { Panel1MouseUp(x); });
    });

    connect(ListBox1, &TListBox::Click, this, Guarded(this, &TForm1::ListBox1Click));
    connect(ListBox1, &TListBox::DblClick, this, Guarded(this, &TForm1::ListBox1DblClick));
    connect(ListBox1, &TListBox::KeyPress, this, Guarded(this, &TForm1::ListBox1KeyPress));
    connect(ListBox1, &TListBox::MouseDown, this, Guarded(this, &TForm1::ListBox1MouseDown));
    connect(ListBox1, &TListBox::MouseMove, this, Guarded(this, &TForm1::ListBox1MouseMove));
    connect(ListBox2, &TListBox::Click, this, Guarded(this, &TForm1::ListBox2Click));
    connect(ListBox2, &TListBox::DblClick, this, Guarded(this, &TForm1::ListBox2DblClick));
    connect(ListBox2, &TListBox::KeyPress, this, Guarded(this, &TForm1::ListBox2KeyPress));
    connect(ListBox2, &TListBox::MouseDown, this, Guarded(this, &TForm1::ListBox2MouseDown));
    connect(ListBox2, &TListBox::MouseMove, this, Guarded(this, &TForm1::ListBox2MouseMove));
    for (TListBox* list : {ListBox1, ListBox2}) {
        connect(list, &TListBox::RowDragged, this, Guarded(this, &TForm1::MoveEntry));
        connect(list, &TListBox::ContextMenu, this, Guarded(this, &TForm1::ShowListMenu));
    }
    // The seek bar's hint follows the pointer (eventFilter), over the bar and its two thumbs.
    for (QWidget* bar : std::initializer_list<QWidget*> {Panel1, Image6, Image66})
        bar->installEventFilter(this);

    connect(RadioButton1, &QRadioButton::clicked, this, Guarded(this, &TForm1::RadioButton1Click));
    connect(RadioButton2, &QRadioButton::clicked, this, Guarded(this, &TForm1::RadioButton2Click));
    connect(RadioButton3, &QRadioButton::clicked, this, Guarded(this, &TForm1::RadioButton3Click));
    connect(TrackBar1, &QSlider::valueChanged, this, Guarded(this, &TForm1::TrackBar1Change));
}

void TForm1::BindCommands()
{
    // A picture button pressed without the mouse (Space or Enter on it, a screen reader's press,
    // its shortcut) gives its command.
    const std::pair<TImage*, void (TForm1::*)()> buttons[] = {
        {Im1, &TForm1::Open},
        {Image1, &TForm1::Play},
        {Image2, &TForm1::Previous},
        {Image3, &TForm1::Next},
        {Image4, &TForm1::Stop},
        {Image5, &TForm1::Pause},
        {Image7, &TForm1::SavePlaylist},
        {Image8, &TForm1::ToggleMute},
        {Image9, &TForm1::TogglePlayOrder},
        {Image10, &TForm1::TogglePathView},
        {Image11, &TForm1::ShowCredits},
        {Image12, &TForm1::AddFolder},
        {Image13, &TForm1::AddFiles},
        {Image14, &TForm1::ClearPlaylist},
        {Image16, &TForm1::ToggleAutoPlay},
    };
    for (const auto& [button, command] : buttons)
        connect(button, &TImage::Pressed, this, Guarded(this, command));

    // Each shortcut presses its button. All take Ctrl, so a list keeps its own letters, Space and
    // Enter.
    const std::pair<QKeySequence, TImage*> shortcuts[] = {
        {Qt::CTRL | Qt::Key_P, Image1},
        {Qt::CTRL | Qt::Key_Space, Image5},
        {Qt::CTRL | Qt::Key_Period, Image4},
        {Qt::CTRL | Qt::Key_Left, Image2},
        {Qt::CTRL | Qt::Key_Right, Image3},
        {Qt::CTRL | Qt::Key_M, Image8},
        {Qt::CTRL | Qt::Key_O, Im1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_O, Image13},
        {Qt::CTRL | Qt::Key_D, Image12},
        {Qt::CTRL | Qt::Key_S, Image7},
    };
    for (const auto& [keys, button] : shortcuts)
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &TImage::Pressed);
    // Editing the list, each key for its command; Delete and Ctrl+I act on the current entry.
    const std::pair<QKeySequence, std::function<void()>> editKeys[] = {
        {Qt::Key_Delete, [this] { RemoveEntry(ListBox1->ItemIndex()); }},
        {Qt::CTRL | Qt::Key_Z, [this] { UndoListChange(); }},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, [this] { RedoListChange(); }},
        {Qt::CTRL | Qt::Key_Y, [this] { RedoListChange(); }},
        {Qt::CTRL | Qt::Key_J, [this] { JumpToEntry(); }},
        {Qt::CTRL | Qt::Key_T, [this] { ToggleStopAfterCurrent(); }},
        {Qt::CTRL | Qt::Key_I, [this] { ShowTrackInfo(ListBox1->ItemIndex()); }},
    };
    for (const auto& [keys, command] : editKeys)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, command] { RunAsWayIn(this, command); });
    // As the title bar's close button: the settings and the playlist are saved.
    for (QKeySequence keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        RunAsWayIn(this, [this] { RunRestoreOnce(); });
        break;
    case QEvent::Show:
        // Without a window manager the window is never reported active: restore right after the
        // window is first shown all the same.
        QMetaObject::invokeMethod(this, Guarded(this, &TForm1::RunRestoreOnce), Qt::QueuedConnection);
        break;
    case QEvent::Move:
        NoteWindowPlace();
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WinIdChange:
        // The ticker's frame is the caption as it stands, the empty one included, also when the
        // window is created on the server after the caption was set.
        ShowCaptionExactly(*this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// While the seek bar's hint shows, it follows the pointer along the bar: each move asks for the
// hint anew, as the pointer's rest does (ShowListHint makes its text).
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && QToolTip::isVisible()) {
        auto* bar = static_cast<QWidget*>(watched);
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QHelpEvent hint(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QCoreApplication::sendEvent(bar, &hint);
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::RunRestoreOnce()
{
    if (m_restoreStarted)
        return;
    m_restoreStarted = true;
    FormActivate();
}

// The restored list is known: the files given meanwhile open over it.
void TForm1::FinishRestore()
{
    m_restored = true;
    OpenFilesGivenBeforeRestore();
}

void TForm1::paintEvent(QPaintEvent*)
{
    TApplication::RunShowingErrors([this] { FormPaint(); });
}

void TForm1::mouseMoveEvent(QMouseEvent* event)
{
    // Moves that enabled controls pass on (radio buttons do) are not moves over the bare window.
    QWidget* under = childAt(event->position().toPoint());
    if (!under || !under->isEnabled())
        TApplication::RunShowingErrors([this] { FormMouseMove(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A close asked for while the player opens a file (by MPRIS, a signal) comes again after it.
    if (WaysIn::Held()) {
        event->ignore();
        WaysIn::Run(this, [this] { close(); });
        return;
    }
    // A track's information asked for before the close does not show after it, and the list saved
    // at the close is not changed after it: entries still being looked for are not added.
    StopTrackRead();
    StopMissingCheck();
    StopAwaitingAbsentEntries();
    m_lookups.DropAll();
    if (!m_closed) {
        m_closed = true;
        TApplication::RunShowingErrors([this] { FormClose(); });
    }
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalPathsOfDrop(*event->mimeData());
    event->acceptProposedAction();
    RunAsWayIn(this, [this, paths] { WMDropFiles(paths); });
}
