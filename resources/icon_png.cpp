// Build helper: writes the program's icon, kept as an XPM bitmap, as the PNG file that desktop icon themes
// look for.
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dotforge-icon-png SOURCE.xpm TARGET.png\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "dotforge-icon-png: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
