#include "app/TForm1.h"

#include "platform/controls/AccessibleValue.h"
#include "platform/controls/DropPaths.h"
#include "platform/controls/Fonts.h"
#include "platform/controls/SkinResources.h"
#include "platform/controls/TApplication.h"
#include "platform/files/SettingsFolder.h"
#include "platform/windowsystem/WindowCaption.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>

namespace {

// A handler as Qt calls it: an error it raises is shown right here (see
// TApplication::RunShowingErrors). Handlers take the first arguments of their signal, or none.
template <typename... Args>
auto Guarded(TForm1* window, void (TForm1::*handler)(Args...))
{
    return [window, handler](Args... arguments) {
        TApplication::RunShowingErrors([&] { (window->*handler)(arguments...); });
    };
}

// A time as a player shows it: 1:23, or 1:02:03 from an hour on.
QString ClockText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TForm1::TForm1(TForm1Services services, QWidget* parent)
    : QWidget(parent),
      MediaPlayer1(services.MediaPlayer),
      OpenDialog1(services.Dialogs),
      OpenDialog2(services.Dialogs),
      SaveDialog1(services.Dialogs),
      m_dialogs(services.Dialogs),
      m_volume(services.Volume)
{
    // The layout: every control at its place with its texts, colours and flags.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setupUi(this);
    setFixedSize(402, 415);
    move(295, 119); // where the window first appears; the settings move it on activation
    setWindowIcon(QPixmap::fromImage(LoadWindowIcon()));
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
        .Filter = QStringLiteral("мп3|*.mp3|мпг фил|*.mpg|м3у плей лист|*.m3u|ави фил|*.avi|"
                                 "огг фил|*.ogg|миди фил|*.mid|ваф фил|*.wav|вма фил|*.wma|"
                                 "любые филы|*.*|"
                                 // The kinds common on Linux, after the nine the dialog opens with.
                                 "другие медиа|*.oga;*.opus;*.flac;*.m4a;*.aac;*.wv;*.ape;*.mka;"
                                 "*.mp4;*.mkv;*.webm;*.midi;*.rmi|м3у8 плей лист|*.m3u8"),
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

    BindEvents();
    BindShortcuts();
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
    // The application outlives the window: its hint handler must not call into a window that is gone.
    if (TApplication* application = TApplication::Instance())
        application->OnShowHint = nullptr;
}

void TForm1::LoadFirstBitmaps()
{
    Im1->LoadFromResourceName(QStringLiteral("OPEN1"));
    Image1->LoadFromResourceName(QStringLiteral("PLAY1"));
    Image3->LoadFromResourceName(QStringLiteral("VP1"));
    Image2->LoadFromResourceName(QStringLiteral("NAZ1"));
    Image4->LoadFromResourceName(QStringLiteral("ST1"));
    Image5->LoadFromResourceName(QStringLiteral("PA1"));
    Image6->LoadFromResourceName(QStringLiteral("BEG1"));
    Image8->LoadFromResourceName(QStringLiteral("MUTE1"));
    Image9->LoadFromResourceName(QStringLiteral("RND11"));
    Image10->LoadFromResourceName(QStringLiteral("N"));
    Image11->LoadFromResourceName(QStringLiteral("BREND"));
    Image12->LoadFromResourceName(QStringLiteral("OD"));
    Image13->LoadFromResourceName(QStringLiteral("FD"));
    Image14->LoadFromResourceName(QStringLiteral("CL"));
    Image7->LoadFromResourceName(QStringLiteral("SAVE1"));
    Image16->LoadFromResourceName(QStringLiteral("HL2"));
    Image66->LoadFromResourceName(QStringLiteral("BEG1"));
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

    connect(Im1, &TImage::Click, this, Guarded(this, &TForm1::Im1Click));
    connect(Im1, &TImage::MouseDown, this, Guarded(this, &TForm1::Im1MouseDown));
    connect(Im1, &TImage::MouseMove, this, Guarded(this, &TForm1::Im1MouseMove));
    connect(Im1, &TImage::MouseUp, this, Guarded(this, &TForm1::Im1MouseUp));
    connect(Image1, &TImage::Click, this, Guarded(this, &TForm1::Image1Click));
    connect(Image1, &TImage::MouseDown, this, Guarded(this, &TForm1::Image1MouseDown));
    connect(Image1, &TImage::MouseMove, this, Guarded(this, &TForm1::Image1MouseMove));
    connect(Image1, &TImage::MouseUp, this, Guarded(this, &TForm1::Image1MouseUp));
    connect(Image2, &TImage::Click, this, Guarded(this, &TForm1::Image2Click));
    connect(Image2, &TImage::MouseDown, this, Guarded(this, &TForm1::Image2MouseDown));
    connect(Image2, &TImage::MouseMove, this, Guarded(this, &TForm1::Image2MouseMove));
    connect(Image2, &TImage::MouseUp, this, Guarded(this, &TForm1::Image2MouseUp));
    connect(Image3, &TImage::Click, this, Guarded(this, &TForm1::Image3Click));
    connect(Image3, &TImage::MouseDown, this, Guarded(this, &TForm1::Image3MouseDown));
    connect(Image3, &TImage::MouseMove, this, Guarded(this, &TForm1::Image3MouseMove));
    connect(Image3, &TImage::MouseUp, this, Guarded(this, &TForm1::Image3MouseUp));
    connect(Image4, &TImage::Click, this, Guarded(this, &TForm1::Image4Click));
    connect(Image4, &TImage::MouseDown, this, Guarded(this, &TForm1::Image4MouseDown));
    connect(Image4, &TImage::MouseMove, this, Guarded(this, &TForm1::Image4MouseMove));
    connect(Image4, &TImage::MouseUp, this, Guarded(this, &TForm1::Image4MouseUp));
    connect(Image5, &TImage::Click, this, Guarded(this, &TForm1::Image5Click));
    connect(Image5, &TImage::MouseDown, this, Guarded(this, &TForm1::Image5MouseDown));
    connect(Image5, &TImage::MouseMove, this, Guarded(this, &TForm1::Image5MouseMove));
    connect(Image5, &TImage::MouseUp, this, Guarded(this, &TForm1::Image5MouseUp));

    connect(Image6, &TImage::MouseDown, this, Guarded(this, &TForm1::Image6MouseDown));
    connect(Image6, &TImage::MouseMove, this, Guarded(this, &TForm1::Image6MouseMove));
    connect(Image6, &TImage::MouseUp, this, Guarded(this, &TForm1::Image6MouseUp));
    connect(Panel1, &TPanel::MouseUp, this, [this](Qt::MouseButton, int x) {
        TApplication::RunShowingErrors([&] { Panel1MouseUp(x); });
    });

    connect(Image7, &TImage::Click, this, Guarded(this, &TForm1::Image7Click));
    connect(Image7, &TImage::MouseDown, this, Guarded(this, &TForm1::Image7MouseDown));
    connect(Image7, &TImage::MouseUp, this, Guarded(this, &TForm1::Image7MouseUp));
    connect(Image8, &TImage::Click, this, Guarded(this, &TForm1::Image8Click));
    connect(Image8, &TImage::MouseMove, this, Guarded(this, &TForm1::Image8MouseMove));
    connect(Image8, &TImage::MouseUp, this, Guarded(this, &TForm1::Image8MouseUp));
    connect(Image9, &TImage::Click, this, Guarded(this, &TForm1::Image9Click));
    connect(Image9, &TImage::MouseDown, this, Guarded(this, &TForm1::Image9MouseDown));
    connect(Image9, &TImage::MouseMove, this, Guarded(this, &TForm1::Image9MouseMove));
    connect(Image9, &TImage::MouseUp, this, Guarded(this, &TForm1::Image9MouseUp));
    connect(Image10, &TImage::Click, this, Guarded(this, &TForm1::Image10Click));
    connect(Image10, &TImage::MouseUp, this, Guarded(this, &TForm1::Image10MouseUp));
    connect(Image11, &TImage::Click, this, Guarded(this, &TForm1::Image11Click));
    connect(Image12, &TImage::Click, this, Guarded(this, &TForm1::Image12Click));
    connect(Image13, &TImage::Click, this, Guarded(this, &TForm1::Image13Click));
    connect(Image14, &TImage::Click, this, Guarded(this, &TForm1::Image14Click));
    connect(Image16, &TImage::Click, this, Guarded(this, &TForm1::Image16Click));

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

    connect(RadioButton1, &QRadioButton::clicked, this, Guarded(this, &TForm1::RadioButton1Click));
    connect(RadioButton2, &QRadioButton::clicked, this, Guarded(this, &TForm1::RadioButton2Click));
    connect(RadioButton3, &QRadioButton::clicked, this, Guarded(this, &TForm1::RadioButton3Click));
    connect(TrackBar1, &QSlider::valueChanged, this, Guarded(this, &TForm1::TrackBar1Change));
}

void TForm1::BindShortcuts()
{
    // Each presses its button: the button's click runs, as for the mouse. All take Ctrl, so a list
    // keeps its own letters, Space and Enter.
    const auto bind = [this](QKeySequence keys, TImage* button) {
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &TImage::Click);
    };
    bind(Qt::CTRL | Qt::Key_P, Image1);
    bind(Qt::CTRL | Qt::Key_Space, Image5);
    bind(Qt::CTRL | Qt::Key_Period, Image4);
    bind(Qt::CTRL | Qt::Key_Left, Image2);
    bind(Qt::CTRL | Qt::Key_Right, Image3);
    bind(Qt::CTRL | Qt::Key_M, Image8);
    bind(Qt::CTRL | Qt::Key_O, Im1);
    bind(Qt::CTRL | Qt::SHIFT | Qt::Key_O, Image13);
    bind(Qt::CTRL | Qt::Key_D, Image12);
    bind(Qt::CTRL | Qt::Key_S, Image7);
    // As the title bar's close button: the settings and the playlist are saved.
    for (QKeySequence keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        TApplication::RunShowingErrors([this] { RunRestoreOnce(); });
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

void TForm1::RunRestoreOnce()
{
    if (m_restored)
        return;
    m_restored = true;
    FormActivate();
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
    TApplication::RunShowingErrors([&] { WMDropFiles(paths); });
}
