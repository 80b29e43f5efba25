// Starts the game: one window, dealt its first round before it is shown; closing it ends the program.
#include <QApplication>

#include "accessibility.h"
#include "display_choice.h"
#include "form1.h"
#include "random_source.h"

int main(int argc, char** argv) {
    DisplayChoice display(argc, argv);
    if (!display.anyToTry()) {
        return display.reportNoneOpened();
    }
    display.watchOpening();
    QApplication app(argc, argv);
    display.opened();
    // Screen readers learn the window's own controls before any of them is made.
    accessibility::installInterfaces();
    QApplication::setApplicationName(QStringLiteral("tolp"));
    // Wayland docks and task bars find the window's icon and name through its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLP_APP_ID));

    tolp::SystemRandomSource random;
    Form1 form(random);
    if (framesIgnoreMaximiseHint()) {
        keepFromMaximising(form);
    }
    form.show();
    return QApplication::exec();
}
