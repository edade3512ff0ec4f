#include "support/x11/XlibWindows.h"
#include <cstring>
// Xlib's macros (Status, Bool, None) clash with Qt's names: Qt first, Xlib last, in this file only.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xlib {
namespace {

// A window that goes away between the look-up and its use is a failed call, not the end of
// the test process, which is Xlib's default answer to an error.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// One connection for one question.
class Connection {
public:
    explicit Connection(const QString& display) : display_(XOpenDisplay(display.toLocal8Bit().constData())) {
        XSetErrorHandler(IgnoreXError);
    }
    ~Connection() {
        if (display_) XCloseDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* operator*() const { return display_; }

private:
    Display* display_;
};

bool Shown(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// _NET_WM_NAME in UTF-8 as Qt writes it, else the older WM_NAME.
QString TitleOf(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    QString title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == utf8 && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data) XFree(data);
    if (title.isEmpty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) title = QString::fromLatin1(name);
        if (name) XFree(name);
    }
    return title;
}

QImage PictureOf(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    const bool sameLayout = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                            image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                            image->byte_order == LSBFirst;
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        if (sameLayout) {
            std::memcpy(line, image->data + qsizetype(y) * image->bytes_per_line, size_t(attributes.width) * 4);
            for (int x = 0; x < attributes.width; ++x) line[x] |= 0xFF000000u;
        } else {
            for (int x = 0; x < attributes.width; ++x) line[x] = 0xFF000000u | QRgb(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return picture;
}

}  // namespace

QList<ShownWindow> ShownWindows(const QString& display) {
    Connection x(display);
    QList<ShownWindow> shown;
    if (!*x) return shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(*x, DefaultRootWindow(*x), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i)
        if (Shown(*x, children[i])) shown.append({children[i], TitleOf(*x, children[i])});
    if (children) XFree(children);
    return shown;
}

QImage Picture(const QString& display, quint64 window) {
    Connection x(display);
    return *x ? PictureOf(*x, window) : QImage();
}

QImage ScreenPicture(const QString& display) {
    Connection x(display);
    return *x ? PictureOf(*x, DefaultRootWindow(*x)) : QImage();
}

QRect Geometry(const QString& display, quint64 window) {
    Connection x(display);
    XWindowAttributes attributes;
    if (!*x || !XGetWindowAttributes(*x, window, &attributes) || attributes.map_state != IsViewable) return {};
    return QRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

bool RequestClose(const QString& display, quint64 window) {
    Connection x(display);
    if (!*x) return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(*x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(*x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(*x, window, False, NoEventMask, &event) != 0;
    XSync(*x, False);
    return sent;
}

}  // namespace xlib
