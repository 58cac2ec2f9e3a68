/*
 * Runs the archive viewer window: a table of the engine's entries with a total row, menus and a
 * toolbar for new, open, extract, add, delete and test, a recent-archives list, and a progress
 * panel. TForm4 owns the engine, the ArchiveGrid that sorts and sums the entries, and a
 * ViewerSession that carries out the operations. The session reports running state through
 * onRunning, and the engine's progress and password callbacks come back into the window.
 * EntriesModel reads the engine's entries directly and SortProxy orders them through the grid, so
 * after any change to the entries UpdateZip must reset the model and the grid together. While an
 * operation runs the commands are disabled, and closing asks the session to cancel; the window
 * closes once the running call has returned.
 */
#include "viewer/qt/viewer_window.h"

#include <QAbstractProxyModel>
#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "lang/language_choice.h"
#include "lang/language_keys.h"
#include "model/disk_routines.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "platform/program_paths.h"
#include "platform/spawn.h"
#include "runner/main_window_model.h"
#include "runner/run_paths.h"
#include "runner/run_state.h"
#include "runner/runner.h"
#include "ui/gui_session.h"
#include "ui/hint_text.h"
#include "ui/qt_text.h"
#include "ui/zip_progress_bar.h"
#include "viewer/dialog_rules.h"
#include "viewer/qt/viewer_dialogs.h"
#include "viewer/shell_association.h"

namespace vpk {

namespace viewer {

namespace {
// Unpacks the MS-DOS date and time stored in a zip entry: the year counts from 1980 in the top
// seven bits, then come the month, day, hour and minute, with seconds stored in two-second steps,
// so a seconds field of 17 shows as 34. A zero value gives month 0, which is not a valid date, so
// the text then comes from IsoDateText instead of the locale.
QString LocaleDateText(std::uint32_t dt) {
    const QDate date(int(dt >> 25) + 1980, int((dt >> 21) & 15), int((dt >> 16) & 31));
    const QTime time(int((dt >> 11) & 31), int((dt >> 5) & 63), int(dt & 31) * 2);
    if (!date.isValid()) return ui::ToQt(IsoDateText(dt));
    const QLocale locale;
    return locale.toString(date, QLocale::ShortFormat) + "  " + locale.toString(time, QLocale::ShortFormat);
}
}  // namespace

// The engine's entries in directory order, then an empty row when there is none, then the total row.
class EntriesModel : public QAbstractTableModel {
  public:
    EntriesModel(const ArchiveGrid& grid, const TZipEngine& engine, QObject* parent)
        : QAbstractTableModel(parent), grid_(grid), engine_(engine) {}

    // A bare reset is enough because the model keeps no copy: rows and cells are read from the
    // engine on each call, and the reset tells the views and the proxy to start over.
    void Refill() {
        beginResetModel();
        endResetModel();
    }
    int EntryRows() const { return static_cast<int>(engine_.Entries().size()); }
    int TotalRow() const { return rowCount() - 1; }

    int rowCount(const QModelIndex& parent = {}) const override {
        // One row per entry plus the total row; with no entries there is one empty row and then
        // the total. For example, 0 entries give 2 rows with the total at row 1, and 3 entries
        // give 4 rows with the total at row 3.
        return parent.isValid() ? 0 : (EntryRows() == 0 ? 2 : EntryRows() + 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int row = index.row();
        const int column = index.column();
        const bool total = row == TotalRow();
        switch (role) {
            case Qt::DisplayRole:
                // The total row's cells come from the grid's sums. Entry cells come from
                // EntryCell, except the date, which is shown in the local format. Rows past the
                // entries, which means only the empty row, show nothing.
                if (total) return ui::ToQt(TotalCell(grid_.Sums(), column));
                if (row >= EntryRows()) return {};
                if (column == kModified) return LocaleDateText(engine_.Entries()[std::size_t(row)].dateTime);
                return ui::ToQt(EntryCell(engine_.Entries()[std::size_t(row)], column));
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(
                    Qt::AlignVCenter | (ArchiveGrid::RightAligned(column) ? Qt::AlignRight : Qt::AlignLeft));
            case Qt::FontRole:
                if (total) {
                    QFont bold;
                    bold.setBold(true);
                    return bold;
                }
                return {};
            case Qt::ForegroundRole:
                // The total row is told apart by its bold font and red text.
                if (total) return QColor(Qt::red);
                return {};
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        // QStringList::value answers an empty string for a section past the end of the list, so a
        // header that is not set shows blank.
        return headers_.value(section);
    }
    void SetHeaders(const QStringList& headers) {
        headers_ = headers;
        // Tells the views that the whole header row changed. SortProxy forwards this signal.
        emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    }

  private:
    const ArchiveGrid& grid_;
    const TZipEngine& engine_;
    QStringList headers_;
};

// The rows in the grid's sort order: proxy row r shows the source row of grid entry r; the empty and
// total rows map to the source's own last rows, so the total row stays last in every order.
class SortProxy : public QAbstractProxyModel {
  public:
    SortProxy(ArchiveGrid& grid, EntriesModel* source, QObject* parent)
        : QAbstractProxyModel(parent), grid_(grid) {
        setSourceModel(source);
        // The proxy resets together with its source. Invert runs inside the source's reset, so the
        // reverse map follows the grid's order before any view asks for rows.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            Invert();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }

    // Sorts through the grid and keeps the selection on the same entries.
    void Resort(int column, bool click) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The source row of each persistent index (the selection and the current cell) is saved
        // before sorting and mapped back through the new order, so a selected entry moves with its
        // row. For example, an entry at proxy row 0 that sorts to row 5 stays selected at row 5.
        const QModelIndexList persistent = persistentIndexList();
        std::vector<int> sourceRows;
        sourceRows.reserve(std::size_t(persistent.size()));
        for (const QModelIndex& index : persistent) sourceRows.push_back(mapToSource(index).row());
        // With click set, the grid picks the column and direction as a header click does.
        // Otherwise the column is sorted in the current direction.
        if (click)
            grid_.ClickSort(column);
        else
            grid_.Sort(column, grid_.Ascending());
        // The reverse map must be rebuilt before mapFromSource is used just below.
        Invert();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            moved.push_back(
                mapFromSource(sourceModel()->index(sourceRows[std::size_t(i)], persistent[i].column())));
        }
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return {};
        return createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : sourceModel()->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : sourceModel()->columnCount();
    }
    QModelIndex mapToSource(const QModelIndex& proxy) const override {
        if (!proxy.isValid()) return {};
        // EntryAt gives the entry shown at a proxy row, or a negative value for the rows after the
        // entries. Those rows map to the same source row, so the empty and total rows keep their
        // places.
        const int entry = grid_.EntryAt(proxy.row());
        return sourceModel()->index(entry >= 0 ? entry : proxy.row(), proxy.column());
    }
    QModelIndex mapFromSource(const QModelIndex& source) const override {
        if (!source.isValid()) return {};
        const int row = source.row();
        // Rows past the entries map to themselves, the counterpart of mapToSource.
        const int proxyRow = row < int(rowOfEntry_.size()) ? rowOfEntry_[std::size_t(row)] : row;
        return index(proxyRow, source.column());
    }

  private:
    void Invert() {
        const int entries = static_cast<EntriesModel*>(sourceModel())->EntryRows();
        // Builds the inverse of EntryAt. If the grid shows entries 2, 0 and 1 in that order,
        // rowOfEntry_ becomes {1, 2, 0}. Entries outside 0 to entries-1 are skipped.
        rowOfEntry_.assign(std::size_t(entries), 0);
        for (int row = 0; row < entries; ++row) {
            const int entry = grid_.EntryAt(row);
            if (entry >= 0 && entry < entries) rowOfEntry_[std::size_t(entry)] = row;
        }
    }

    ArchiveGrid& grid_;
    std::vector<int> rowOfEntry_;  // source (entry) row -> proxy row
};

}  // namespace viewer

namespace {

// Starting widths in pixels of the seven columns, in the grid's column order. UpdateZip and
// resizeEvent later refit some of them.
constexpr int kInitialWidths[viewer::kColumnCount] = {170, 85, 48, 79, 81, 60, 60};

// The filter of the open dialog: "desc|mask|desc|mask" becomes Qt's "desc (mask)" lines.
QString NameFilters(const std::string& text) {
    // For example, "Zip files|*.zip;*.001|All|*.*" gives "Zip files (*.zip *.001);;All (*.*)".
    // Semicolons in the masks become spaces for Qt. A description without parentheses gets the
    // masks appended, and one that has them gets its bracketed part replaced by the masks. A
    // trailing part with no mask after it is dropped by the loop bound.
    QStringList parts = ui::ToQt(text).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(';', ' ');
        QString description = parts[i];
        if (!description.contains('(')) description += " (" + masks + ")";
        filters << description.trimmed().replace(QRegularExpression("\\(.*\\)"), "(" + masks + ")");
    }
    return filters.join(";;");
}

}  // namespace

TForm4::TForm4(const std::string& settingsFile, const std::string& languageFile, QWidget* parent)
    : QDialog(parent), settingsFile_(settingsFile), mru_(settingsFile) {
    setObjectName("form4");
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setAcceptDrops(true);
    lgv_.SetFN(languageFile);
    lgv_.SetApplication(&tree_);
    lgv_.Properties() = language_keys::PropertyList(language_keys::ViewerTranslations());

    viewer::ViewerSession::ConfigureEngine(engine_);
    engine_.SetDLLDirectory(ProgramFolderVirtual());
    session_ = std::make_unique<viewer::ViewerSession>(engine_, lgv_);
    // The session reports the start and the end of each operation here, and SetRunning switches
    // the busy state.
    session_->onRunning = [this](bool running) { SetRunning(running); };
    // The session asks for a password through a new TForm5. The answer is false on cancel, and the
    // typed text is written back only when the dialog is confirmed.
    session_->passwordDialog = [this](std::string& password) {
        TForm5 form(lgv_, this);
        if (form.exec() != kConfirmed) return false;
        password = form.Password();
        return true;
    };
    // Opening a folder after extraction: its host path is handed to xdg-open, a positive pid is
    // reaped in the background, and the window is minimized. A folder with no host path does
    // nothing.
    session_->openFolder = [this](const std::string& folder) {
        if (const auto host = Fs().ToHost(folder)) {
            const int pid = SpawnProgram({"xdg-open", *host}, true);
            if (pid > 0) ReapInBackground(pid);
            showMinimized();
        }
    };
    engine_.OnProgress = [this](TZipEngine&, ProgressType type, const std::string& name, std::int64_t size) {
        Progress(type, name, size);
    };
    // A password error from the engine goes to the session, together with the engine's slot for a
    // new password.
    engine_.OnPasswordError = [this](TZipEngine&, std::string& newPassword, const std::string&,
                                     std::uint32_t&) { session_->PasswordError(newPassword); };

    BuildMenus();
    BuildControls();
    // The add dialog is built once and reused, so its tree position, mask and list carry over
    // between uses. AddDialog reloads the option boxes from the settings each time.
    form8_ = new TForm8(lgv_, settingsFile_, this);

    // FormCreate: the recent archives, the settings, the window's place.
    settings_ = viewer::ExploSettings::Read(settingsFile_);
    mru_.Load();
    FillMru();
    session_->confirmAdd = settings_.askAdd;
    session_->confirmDelete = settings_.askDelete;
    vAskDel_->setChecked(settings_.askDelete);
    vAskAdd_->setChecked(settings_.askAdd);
    vFormTop_->setChecked(settings_.onTop);
    // The flag is set before the window is first shown, so unlike the menu toggle, no show call is
    // needed here.
    if (settings_.onTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    vShell_->setChecked(viewer::ShellAssociation::ForThisUser().IsDefault());
    // Used when there is no primary screen.
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->availableGeometry();
    const viewer::Geometry g = viewer::ClampToScreen(
        settings_.geometry, {screen.left(), screen.top(), screen.width(), screen.height()});
    setGeometry(g.left, g.top, g.width, g.height);
    lgv_.Translate();
    // Headers are set after lgv_.Translate. The third column's header is a literal "%".
    model_->SetHeaders(
        {Msg("020500"), Msg("020501"), "%", Msg("020503"), Msg("020504"), Msg("020505"), Msg("020506")});

    // FormShow: first sort options.
    grid_.ResetSort();
    // Fills the caption, the grid, the summary and the menu states from the engine's current
    // archive name.
    UpdateZip();
}

TForm4::~TForm4() {
    // The grid's models read the engine's entries: take them down before the engine goes.
    grid1_->setModel(nullptr);
    // The model and the proxy have no Qt parent and are freed here by hand. No view reads them
    // once the grid's model is cleared, and the proxy, which watches the model, goes first.
    delete proxy_;
    delete model_;
}

QString TForm4::Msg(std::string_view key) const {
    return ui::ToQt(lgv_.MessageText(key));
}

QAction* TForm4::Item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                      bool checkable) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setCheckable(checkable);
    menu->addAction(action);
    return action;
}

void TForm4::BuildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("MainMenu1");
    // Kept because FillMru inserts the recent archives into this menu, before mruSeparator_.
    vFile_ = bar->addMenu("&File");
    vFile_->setObjectName("VFile");
    auto* vNew = Item(vFile_, "VNew", "&New archive...", QKeySequence("Ctrl+N"));
    auto* vOpen = Item(vFile_, "VOpen", "&Open an archive...", QKeySequence("Ctrl+O"));
    // The recent archives are inserted before this separator, which keeps them above Quit.
    mruSeparator_ = vFile_->addSeparator();
    auto* vQuit = Item(vFile_, "VQuit", "&Quit", QKeySequence("Ctrl+Q"));
    QMenu* action = bar->addMenu("&Action");
    action->setObjectName("VAction");
    // This is the Action menu's own entry, so UpdateMnuStatus can disable the whole menu with it.
    vAction_ = action->menuAction();
    vExtr_ = Item(action, "VExtr", "&Extract...", QKeySequence("Ctrl+E"));
    vAdd_ = Item(action, "VAdd", "&Add files...", QKeySequence(Qt::Key_Insert));
    vDel_ = Item(action, "VDel", "&Delete", QKeySequence(Qt::Key_Delete));
    vTest_ = Item(action, "VTest", "&Test the archive", QKeySequence("Ctrl+T"));
    QMenu* option = bar->addMenu("&Options");
    option->setObjectName("VOption");
    vAskDel_ = Item(option, "VAskDel", "Confirm &deletions", {}, true);
    vAskAdd_ = Item(option, "VAskAdd", "Confirm &additions", {}, true);
    auto* vClear = Item(option, "Vclearfile", "&Clear the recent archives");
    vShell_ = Item(option, "Vshell", "Open ZIP archives with &VORTIPAK", {}, true);
    vFormTop_ = Item(option, "VFormTop", "Always on &top", {}, true);

    connect(vNew, &QAction::triggered, this, &TForm4::VNewClick);
    connect(vOpen, &QAction::triggered, this, &TForm4::VOpenClick);
    connect(vQuit, &QAction::triggered, this, &TForm4::VQuitClick);
    connect(vExtr_, &QAction::triggered, this, &TForm4::VExtrClick);
    connect(vAdd_, &QAction::triggered, this, &TForm4::VAddClick);
    connect(vDel_, &QAction::triggered, this, &TForm4::VDelClick);
    connect(vTest_, &QAction::triggered, this, &TForm4::VTestClick);
    connect(vClear, &QAction::triggered, this, &TForm4::VclearfileClick);
    connect(vShell_, &QAction::triggered, this, &TForm4::VshellClick);
    // Each confirm option applies to the session at once and is written to the settings on every
    // change.
    connect(vAskDel_, &QAction::toggled, this, [this](bool on) {
        settings_.askDelete = on;
        session_->confirmDelete = on;
        settings_.WriteChecks(settingsFile_);
    });
    connect(vAskAdd_, &QAction::toggled, this, [this](bool on) {
        settings_.askAdd = on;
        session_->confirmAdd = on;
        settings_.WriteChecks(settingsFile_);
    });
    // Changing a window flag hides a visible window in Qt, so the window is shown again.
    // triggered, unlike toggled, does not fire for the setChecked call made at start-up.
    connect(vFormTop_, &QAction::triggered, this, [this](bool on) {
        settings_.onTop = on;
        settings_.WriteChecks(settingsFile_);
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown) show();
    });
    // commands_ holds the commands that need no open archive. UpdateMnuStatus disables them only
    // while an operation runs. The toolbar buttons are appended to it below.
    commands_ = {vNew, vOpen, vQuit, vClear, vShell_, vAskDel_, vAskAdd_, vFormTop_};

    toolBar1_ = new QToolBar(this);
    toolBar1_->setObjectName("ToolBar1");
    toolBar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each toolbar button triggers its menu item, so one handler serves both, and the keyboard
    // shortcut stays on the menu item alone.
    auto tool = [this](const char* name, const char* caption, QAction* menuItem) {
        auto* button = new QAction(caption, this);
        button->setObjectName(name);
        toolBar1_->addAction(button);
        connect(button, &QAction::triggered, menuItem, &QAction::trigger);
        commands_.push_back(button);
        return button;
    };
    tool("TbNew", "New", vNew);
    tool("TbOpen", "Open", vOpen);
    tbExtr_ = tool("TbExtr", "Extract", vExtr_);
    tbAdd_ = tool("TbAdd", "Add", vAdd_);
    tbDel_ = tool("TbDel", "Delete", vDel_);
    toolBar1_->addSeparator();
    tool("TbQuit", "Quit", vQuit);
    // Standard pictures of the desktop theme for the buttons.
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"TbNew", QStyle::SP_FileIcon},   {"TbOpen", QStyle::SP_DialogOpenButton},
        {"TbExtr", QStyle::SP_ArrowDown}, {"TbAdd", QStyle::SP_FileDialogNewFolder},
        {"TbDel", QStyle::SP_TrashIcon},  {"TbQuit", QStyle::SP_DialogCloseButton}};
    // Buttons are found by their object names; a name with no action is skipped.
    for (const auto& [name, pixmap] : icons) {
        if (auto* a = findChild<QAction*>(name)) a->setIcon(style()->standardIcon(pixmap));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // As the layout's menu bar, it sits above the toolbar and takes no stretch.
    layout->setMenuBar(bar);
    layout->addWidget(toolBar1_);
}

void TForm4::BuildControls() {
    // Depends on BuildMenus having run first, since this takes the vertical layout made there.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    grid1_ = new QTableView(this);
    grid1_->setObjectName("StringGrid1");
    // Both are made without a parent; the destructor detaches the grid from them and deletes them.
    model_ = new viewer::EntriesModel(grid_, engine_, nullptr);
    proxy_ = new viewer::SortProxy(grid_, model_, nullptr);
    grid1_->setModel(proxy_);
    grid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid1_->setWordWrap(false);
    grid1_->setShowGrid(true);
    grid1_->verticalHeader()->hide();
    grid1_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's height plus 4 pixels.
    grid1_->verticalHeader()->setDefaultSectionSize(grid1_->fontMetrics().height() + 4);
    QHeaderView* header = grid1_->horizontalHeader();
    // Columns can be dragged to a new place on screen; the model's column numbers do not change.
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    for (int c = 0; c < viewer::kColumnCount; ++c) header->resizeSection(c, kInitialWidths[c]);
    // Header clicks sort through ClickSort and the proxy; the view's own sorting stays off.
    connect(header, &QHeaderView::sectionClicked, this, &TForm4::ClickSort);
    grid1_->setMouseTracking(true);
    grid1_->viewport()->installEventFilter(this);
    layout->addWidget(grid1_, 1);

    panel1_ = new QWidget(this);
    panel1_->setObjectName("Panel1");
    panel1_->setAutoFillBackground(true);
    QPalette palette = panel1_->palette();
    // The progress panel uses the tooltip background colour, which sets it apart from the grid.
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    panel1_->setPalette(palette);
    auto* panelLayout = new QHBoxLayout(panel1_);
    panelLayout->setContentsMargins(6, 3, 6, 3);
    lbFileBgZipd_ = new QLabel(panel1_);
    lbFileBgZipd_->setObjectName("LbFileBgZipd");
    lbFileBgZipd_->setTextFormat(Qt::PlainText);
    lbFileBgZipd_->setMinimumWidth(50);
    // The Ignored horizontal policy cuts a long file name short instead of widening the window.
    lbFileBgZipd_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progressBar1_ = new ui::ZipProgressBar(panel1_);
    progressBar1_->setObjectName("ProgressBar1");
    progressBar1_->setFixedWidth(200);
    panelLayout->addWidget(lbFileBgZipd_, 1);
    panelLayout->addWidget(progressBar1_);
    // Shown only while an operation runs; SetRunning shows and hides it.
    panel1_->hide();
    layout->addWidget(panel1_);

    statusBar1_ = new QStatusBar(this);
    statusBar1_->setObjectName("StatusBar1");
    layout->addWidget(statusBar1_);
}

void TForm4::OpenArchive(const std::string& archive) {
    engine_.SetZipFileName(archive);
    UpdateZip();
}

void TForm4::UpdateZip() {
    // Caption: the archive and its comment.
    const std::string& name = engine_.ZipFileName();
    // Message 000020 is the caption used when no archive is named. Otherwise the caption is the
    // name and the archive comment joined by " --- ".
    setWindowTitle(name.empty() ? Msg("000020") : ui::ToQt(name + " --- " + engine_.ArchiveComment()));
    model_->Refill();  // the proxy follows: the grid refills and sorts by the current column
    grid_.Reset(&engine_.Entries());
    // After the grid has taken the new entry list, this second reset makes the proxy rebuild its
    // row map from the grid's fresh order.
    model_->Refill();
    grid1_->horizontalHeader()->setSortIndicator(
        grid_.SortColumn(), grid_.Ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The first row is selected so the commands and the keyboard start on an entry.
    grid1_->selectRow(0);
    grid1_->resizeColumnToContents(viewer::kName);
    grid1_->resizeColumnToContents(viewer::kModified);
    grid1_->resizeColumnToContents(viewer::kRatio);
    ShowSummary();
    UpdateMnuStatus();
}

void TForm4::ShowSummary() {
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const std::string nowText = ui::FromQt(locale.toString(now.date(), QLocale::ShortFormat) + " " +
                                           locale.toString(now.time(), QLocale::ShortFormat));
    const std::string sizeText =
        engine_.ZipFileName().empty() ? std::string() : FileSizeText(engine_.ZipFileName());
    summary_ = ui::ToQt(viewer::StatusSummary(nowText, grid_.Sums(), lgv_.MessageText("020520"),
                                              lgv_.MessageText("020525"), sizeText));
    // The summary becomes the grid's hint and, through TooltipOfHint, its status tip, which
    // event() puts in the status bar. The plain tool tip is cleared.
    ui::SetHint(grid1_, summary_);
    grid1_->setStatusTip(ui::TooltipOfHint(summary_));
    grid1_->setToolTip(QString());
}

void TForm4::UpdateMnuStatus() {
    const bool running = session_->Running();
    // The archive commands need a named file that exists. A new archive that has not been written
    // yet fails this test, which is why VNewClick enables Add by hand.
    const bool archive = !engine_.ZipFileName().empty() && Fs().FileExists(engine_.ZipFileName());
    for (QAction* a : commands_) a->setEnabled(!running);
    for (QAction* a : mruItems_) a->setEnabled(!running);
    for (QAction* a : {vExtr_, vAdd_, vDel_, vTest_, tbExtr_, tbAdd_, tbDel_, vAction_})
        a->setEnabled(archive && !running);
    // Sorting is blocked while an operation runs; ClickSort checks for this too.
    grid1_->horizontalHeader()->setSectionsClickable(!running);
}

void TForm4::FillMru() {
    // The old recent items are taken out of the menu and deleted before the list is rebuilt.
    for (QAction* a : mruItems_) {
        vFile_->removeAction(a);
        delete a;
    }
    mruItems_.clear();
    int number = 1;
    for (const std::string& name : mru_.Items()) {
        // Numbered from 1 in list order with "&" so the digit is a keyboard accelerator. Object
        // names run MRU1, MRU2, and so on.
        auto* item = new QAction(QString("&%1 %2").arg(number++).arg(ui::ToQt(name)), this);
        item->setObjectName(QString("MRU%1").arg(number - 1));
        vFile_->insertAction(mruSeparator_, item);
        // The name is captured by value, so each item opens its own archive. For a missing file,
        // the item shows a message, removes the name, saves the list and rebuilds the menu.
        // Otherwise it opens the archive and adds the name to the list again.
        connect(item, &QAction::triggered, this, [this, name] {
            if (!Fs().FileExists(name)) {
                Dialogs::Current().Ask({lgv_.ButtonText("sWarning"),
                                        "!",
                                        {"Error: file not found: " + name},
                                        {lgv_.ButtonText("sOk")}});
                mru_.Remove(name);
                mru_.Save();
                FillMru();
                return;
            }
            OpenArchive(name);
            mru_.Add(name);
            mru_.Save();
            FillMru();
        });
        mruItems_.push_back(item);
    }
}

std::vector<int> TForm4::SelectedEntries() const {
    std::vector<int> rows;
    // selectedRows gives proxy rows. They are sorted ascending, and EntriesOfRows turns these
    // display rows into the engine's entry indexes.
    for (const QModelIndex& index : grid1_->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return grid_.EntriesOfRows(rows);
}

void TForm4::ClickSort(int column) {
    if (session_->Running()) return;
    proxy_->Resort(column, true);
    grid1_->horizontalHeader()->setSortIndicator(
        grid_.SortColumn(), grid_.Ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TForm4::SetRunning(bool running) {
    if (running) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // The byte counters start again from zero for each operation.
        sizeTotal_ = sizeDone_ = 0;
        panel1_->show();
        progressBar1_->setValue(0);
    } else {
        QApplication::restoreOverrideCursor();
        panel1_->hide();
        lbFileBgZipd_->clear();
    }
    UpdateMnuStatus();
    // This is where a close asked for during a run is finished. The close is queued, so it runs
    // from the event loop after the call that ended the run has returned, and closeEvent then
    // finds nothing running.
    if (!running && closeAfterRun_) {
        closeAfterRun_ = false;
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void TForm4::Progress(ProgressType type, const std::string& fileName, std::int64_t size) {
    switch (type) {
        case ProgressType::FileStart:
            lbFileBgZipd_->setText(ui::ToQt(fileName));
            progressBar1_->show();
            progressBar1_->setValue(1);
            break;
        case ProgressType::BatchEnd:
            lbFileBgZipd_->setText(" ");
            progressBar1_->setValue(0);
            progressBar1_->hide();
            break;
        case ProgressType::FileTotal:
            // The count of files is not shown.
            break;
        case ProgressType::SizeTotal:
            sizeTotal_ = size;
            sizeDone_ = 0;
            progressBar1_->setValue(1);
            break;
        case ProgressType::BytesDone:
            // The bar shows the share of the whole batch done so far.
            sizeDone_ += size;
            // The value runs from 1 to 1001: 1 plus the thousandths of the total done, capped at
            // 1000. For example, 1000 of 4000 bytes gives 251. max(1, …) keeps the divisor
            // positive, and nothing moves until SizeTotal has given a positive total.
            if (sizeTotal_ > 0)
                progressBar1_->setValue(
                    int(1 + std::min<std::int64_t>(
                                1000, sizeDone_ * 1000 / std::max<std::int64_t>(1, sizeTotal_))));
            break;
    }
}

void TForm4::VNewClick() {
    if (session_->Running()) return;
    // A new dialog is made for each use, loading its folder history from the settings file.
    TForm7 form(lgv_, settingsFile_, this);
    const bool confirmed = form.exec() == kConfirmed;
    // The folder history is saved even when the dialog is cancelled.
    form.SaveHistory();
    if (!confirmed) return;
    // Only the name is set here; no file is made yet.
    engine_.SetZipFileName(form.FullName());
    UpdateZip();
    // The file is made by the first add: the add command is offered already.
    for (QAction* a : {vAdd_, tbAdd_, vAction_}) a->setEnabled(true);
    mru_.Add(form.FullName());
    mru_.Save();
    FillMru();
    // With the check box set, the add dialog opens straight away on the new archive.
    if (form.OpenAdd()) VAddClick();
}

void TForm4::VOpenClick() {
    if (session_->Running()) return;
    QFileDialog dialog(this);
    // The dialog starts at the host form of "C:\", or at its default folder when that has no host
    // path.
    const auto start = Fs().ToHost("C:\\");
    dialog.setDirectory(start ? ui::ToQt(*start) : QString());
    const QString title = Msg("OpenDlg_Titre") + "C:\\";
    dialog.setWindowTitle(title);
    dialog.setNameFilter(NameFilters(lgv_.MessageText("000740")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The same title is set again on each folder change, so it keeps showing "C:\".
    connect(&dialog, &QFileDialog::directoryEntered, &dialog,
            [&dialog, title] { dialog.setWindowTitle(title); });
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The chosen host path is opened in virtual form.
        OpenArchive(Fs().ToVirtual(ui::FromQt(dialog.selectedFiles().front())));
    }
    // The current archive is added to the recent list whether or not a file was picked.
    mru_.Add(engine_.ZipFileName());
    mru_.Save();
    FillMru();
}

TForm8& TForm4::AddDialog() {
    // Because the dialog is reused, its closing button is given the Cancel caption and the saved
    // add options are put into its boxes each time.
    form8_->button3->setText(ui::ToQt(lgv_.ButtonText("sCancel")));
    form8_->edTxComp->setValue(settings_.add.level);
    form8_->cbSubDir->setChecked(settings_.add.subFolders);
    form8_->cbPath->setChecked(settings_.add.folderNames);
    form8_->cbPassWord->setChecked(settings_.add.password);
    return *form8_;
}

void TForm4::VAddClick() {
    if (session_->Running() || engine_.ZipFileName().empty()) return;
    const int result = AddDialog().exec();
    // The option boxes are written back to the settings whether the dialog was confirmed or not.
    settings_.add.level = form8_->edTxComp->value();
    settings_.add.subFolders = form8_->cbSubDir->isChecked();
    settings_.add.folderNames = form8_->cbPath->isChecked();
    settings_.add.password = form8_->cbPassWord->isChecked();
    settings_.WriteAddChoices(settingsFile_);
    // The add runs only when confirmed, but the grid is refreshed either way.
    if (result == kConfirmed) session_->ZipAdd(form8_->Spec(), settings_.add);
    UpdateZip();
    form8_->SaveHistory();
}

void TForm4::VExtrClick() {
    if (session_->Running()) return;
    TForm6 form(lgv_, settingsFile_, this);
    // Only these two checks are loaded from the settings and saved back afterwards.
    form.cbExploExtr->setChecked(settings_.openFolderAfterExtract);
    form.cbMsgExtract->setChecked(settings_.reportExtract);
    const int result = form.exec();
    settings_.openFolderAfterExtract = form.cbExploExtr->isChecked();
    settings_.reportExtract = form.cbMsgExtract->isChecked();
    settings_.WriteExtractChoices(settingsFile_);
    form.SaveHistory();
    if (result == kConfirmed) {
        viewer::ExtractChoices choices;
        choices.folder = Fs().FullPath(form.Folder()).empty() ? form.Folder() : form.Folder();
        choices.allFiles = form.cbAllFiles->isChecked();
        choices.overwrite = form.cbOverWrite->isChecked();
        choices.folderNames = form.cbUsePathName->isChecked();
        // These two come from the settings just updated from the form.
        choices.reportCount = settings_.reportExtract;
        choices.openFolder = settings_.openFolderAfterExtract;
        session_->Extract(choices, SelectedEntries());
    }
    UpdateZip();
}

void TForm4::VDelClick() {
    if (session_->Running()) return;
    // The grid is refreshed only when the session reports that the delete went ahead.
    if (session_->Delete(SelectedEntries())) UpdateZip();
}

void TForm4::VTestClick() {
    if (session_->Running()) return;
    session_->Test();
    UpdateZip();
}

void TForm4::VQuitClick() {
    close();
}

void TForm4::VclearfileClick() {
    mru_.Clear();
    mru_.Save();
    FillMru();
}

void TForm4::VshellClick() {
    viewer::ShellAssociation shell = viewer::ShellAssociation::ForThisUser();
    // The menu item works as a toggle. When this program is already the default, the association
    // is removed. Otherwise the user is asked first if another handler is registered, and an
    // answer of 1 (Yes) goes on.
    if (shell.IsDefault()) {
        shell.Remove();
    } else {
        const std::string current = shell.CurrentDefaultName();
        bool go = true;
        if (!current.empty()) {
            go = Dialogs::Current().Ask(
                     {lgv_.ButtonText("sWarning"),
                      "?",
                      {current + " " + lgv_.MessageText("021005"), "", lgv_.MessageText("021006")},
                      {lgv_.ButtonText("sYes"), lgv_.ButtonText("sNo")}}) == 1;
        }
        if (go) {
            std::string problem;
            // The handler registered is the vortipak program in the host program folder. On
            // failure, the problem text filled in by MakeDefault is shown.
            if (shell.MakeDefault(ProgramFolderHost() + "/vortipak", lgv_.MessageText("021010"), problem)) {
                Dialogs::Current().Ask({"Info", "", {lgv_.MessageText("021015")}, {lgv_.ButtonText("sOk")}});
            } else {
                Dialogs::Current().Ask(
                    {lgv_.ButtonText("sWarning"), "!", {problem}, {lgv_.ButtonText("sOk")}});
            }
        }
    }
    // The check shows what the desktop will really do.
    vShell_->setChecked(viewer::ShellAssociation::ForThisUser().IsDefault());
}

void TForm4::DropPaths(const std::vector<std::string>& hostPaths) {
    if (session_->Running() || hostPaths.empty()) return;
    // With no archive named, the new-archive dialog is offered; if it is cancelled, the name stays
    // empty and the drop is ignored. A named archive that has not been written yet takes the drop,
    // and the first add writes it.
    if (engine_.ZipFileName().empty() || !Fs().FileExists(engine_.ZipFileName())) {
        if (engine_.ZipFileName().empty()) VNewClick();
        if (engine_.ZipFileName().empty()) return;
    }
    for (const std::string& host : hostPaths) {
        const std::string path = Fs().ToVirtual(host);
        // Each path is flagged as folder or file so DroppedSpec can build a fitting spec.
        session_->ZipAdd(viewer::DroppedSpec(path, Fs().FolderExists(path)), settings_.add);
    }
    UpdateZip();
}

void TForm4::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted only while idle and only when it carries URLs.
    if (!session_->Running() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm4::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Only local files are kept; other URLs are dropped.
        if (url.isLocalFile()) paths.push_back(ui::FromQt(url.toLocalFile()));
    }
    event->acceptProposedAction();
    DropPaths(paths);
}

void TForm4::SaveGeometry() {
    // geometrySaved_ makes the saving run once per window.
    if (geometrySaved_) return;
    geometrySaved_ = true;
    // When minimized or maximized, the normal geometry is saved, so the next start restores the
    // ordinary window size.
    const QRect g = isMinimized() || isMaximized() ? normalGeometry() : geometry();
    settings_.geometry = {g.left(), g.top(), g.width(), g.height()};
    // A failed write is printed to stderr and does not stop the window from closing.
    try {
        settings_.WriteGeometry(settingsFile_);
        mru_.Add(engine_.ZipFileName());
        mru_.Save();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vortipak: %s\n", e.what());
    }
}

void TForm4::closeEvent(QCloseEvent* event) {
    if (session_->Running()) {
        // Never go away under the engine's running call: ask to stop, close once it has returned.
        event->ignore();
        const int answer = Dialogs::Current().Ask({lgv_.ButtonText("sWarning"),
                                                   "!",
                                                   {lgv_.MessageText("020553")},
                                                   {lgv_.ButtonText("sYes"), lgv_.ButtonText("sNo")}});
        // The run may have ended while the question was open. Only a Yes while it is still running
        // sets the flag and cancels; SetRunning then queues the close.
        if (answer == 1 && session_->Running()) {
            closeAfterRun_ = true;
            session_->Cancel();
        }
        return;
    }
    SaveGeometry();
    // Not QDialog's own close handling: it rejects, and reject() comes back here.
    event->accept();
    // exec returns 0, which is neither kConfirmed nor kCancelled.
    done(0);
}

void TForm4::reject() {
    // Any reject is turned into close(), so closeEvent's checks and the geometry saving run on
    // every way out.
    close();
}

void TForm4::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape only asks the session to cancel; it never closes this window.
        session_->Cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm4::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        statusBar1_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape belongs to the window while an operation runs, whatever has the focus.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            session_->Cancel();
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

void TForm4::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // On every resize the folder column goes back to 300 pixels and the type column is fitted to
    // its contents.
    grid1_->horizontalHeader()->resizeSection(viewer::kFolder, 300);
    grid1_->resizeColumnToContents(viewer::kType);
}

// ---------------------------------------------------------------------------------------------------
namespace {
std::string ViewerLanguageFile(const std::string& settingsFile) {
    // The language file is taken from the program folder, using the language name saved in the
    // settings file.
    return LanguageFileName(ProgramFolderVirtual(), SavedLanguageName(settingsFile));
}
}  // namespace

void OpenArchiveViewer(const std::string& archive, QWidget* parent) {
    // The settings file belongs to the program folder.
    const std::string settingsFile = RunPaths::ForProgramFolder(ProgramFolderVirtual()).settingsFile;
    TForm4 viewer(settingsFile, ViewerLanguageFile(settingsFile), parent);
    // exec keeps the viewer modal until its window closes.
    if (!archive.empty()) viewer.OpenArchive(archive);
    viewer.exec();
}

int RunViewerProgram(int argc, char** argv, const StartPlan& plan) {
    ui::GuiSession session(argc, argv);
    MainWindowModel model;
    RunState state;
    Runner runner(model, state);
    runner.Start(plan.args, SwShowNormal);
    const std::string archive = plan.args.empty() ? std::string() : plan.args.front();
    // The first argument is opened only when it names an existing file; otherwise the viewer
    // starts empty.
    OpenArchiveViewer(Fs().FileExists(archive) ? archive : std::string());
    // The quit sequence's saving part: run log, memo, histories; this start made no backup, so nothing
    // is ejected and the machine is not shut down.
    runner.BtQuitter3DClick();
    // Always returns 0.
    return 0;
}

}  // namespace vpk
