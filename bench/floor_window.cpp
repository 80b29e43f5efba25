// The toolkit's floor for the start-up benchmark: a bare main window with a one-entry menu bar and one label.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Exit"), &window, &QWidget::close);
    window.setCentralWidget(new QLabel(QStringLiteral("Floor"), &window));
    // The game's client area, so that both programs hold a back buffer of the same size.
    window.resize(469, 277 + window.menuBar()->sizeHint().height());
    window.show();
    return app.exec();
}
