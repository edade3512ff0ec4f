/*
 * Each public function opens its own Connection to the display, asks one thing through Xlib and
 * closes it as the Connection leaves scope, so no state is kept between calls. Failures come back
 * as an empty list, a null image, an empty rectangle or false. ShownWindows walks the root
 * window's viewable children and descends through ClientIn and TitleOf into a window manager's
 * frames to the titled client. FrameGeometry goes the other way: TopOf climbs to the root's child.
 * AtomsOf turns the numbers Values32 reads into atom names.
 */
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
    // XOpenDisplay gives null when the display cannot be reached, so every caller checks *x before
    // using it. The error handler is Xlib's one handler for the whole process, set again by each
    // connection.
    explicit Connection(const QString& display) : display_(XOpenDisplay(display.toLocal8Bit().constData())) {
        XSetErrorHandler(IgnoreXError);
    }
    ~Connection() {
        // Skipped when the display never opened.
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
    // A failed query (the window gone) gives 0 and so false; IsViewable also needs every ancestor
    // mapped.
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
    // Reads up to 1024 32-bit units. The type and format checks keep only an 8-bit UTF8_STRING
    // value, so count is its length in bytes.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == utf8 && format == 8)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    // Freed whether or not the value was used.
    if (data) XFree(data);
    if (title.isEmpty()) {
        char* name = nullptr;
        // WM_NAME is read as Latin-1; XFetchName gives nonzero on success.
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
    // Pixels stored as 32-bit little-endian xRGB are copied a row at a time. Any other layout goes
    // pixel by pixel through XGetPixel.
    const bool sameLayout = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                            image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                            image->byte_order == LSBFirst;
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        if (sameLayout) {
            // A row may be padded past width*4 bytes, so each row starts at y*bytes_per_line and
            // only width*4 bytes are copied.
            std::memcpy(line, image->data + qsizetype(y) * image->bytes_per_line, size_t(attributes.width) * 4);
            // RGB32 needs the top byte set: 0x00336699 becomes 0xFF336699.
            for (int x = 0; x < attributes.width; ++x) line[x] |= 0xFF000000u;
        } else {
            for (int x = 0; x < attributes.width; ++x) line[x] = 0xFF000000u | QRgb(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return picture;
}

// The program's own window inside what the root window holds: itself without a window
// manager; under one, the titled window inside the manager's frame. A window without a title
// anywhere (a menu, a frame being made) stands for itself.
Window ClientIn(Display* display, Window top, int depth = 0) {
    // depth > 3 stops the descent four levels below the root's child.
    if (!TitleOf(display, top).isEmpty() || depth > 3) return top;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, top, &root, &parent, &children, &count))
        for (unsigned i = count; i-- > 0 && !found;)
            if (Shown(display, children[i])) {
                const Window inner = ClientIn(display, children[i], depth + 1);
                if (!TitleOf(display, inner).isEmpty()) found = inner;
            }
    if (children) XFree(children);
    return found ? found : top;
}

// The root window's child that holds the window: its frame under a window manager.
Window TopOf(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // A failed query, such as for a window already gone, returns the window reached so far.
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return window;
        if (children) XFree(children);
        // parent == root means the window is the root's child; parent 0 means it is the root
        // itself.
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

QRect OnScreen(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
    int x = 0, y = 0;
    Window child = 0;
    // Translating the origin into root coordinates gives the absolute place: a client at 4,22
    // inside a frame at 100,50 comes out at 104,72.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return {};
    return QRect(x, y, attributes.width, attributes.height);
}

}  // namespace

QList<ShownWindow> ShownWindows(const QString& display) {
    Connection x(display);
    QList<ShownWindow> shown;
    if (!*x) return shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The children arrive bottom to top, so the list keeps the stacking order.
    if (!XQueryTree(*x, DefaultRootWindow(*x), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i)
        if (Shown(*x, children[i])) {
            const Window client = ClientIn(*x, children[i]);
            shown.append({client, TitleOf(*x, client)});
        }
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
    return *x ? OnScreen(*x, window) : QRect();
}

QRect FrameGeometry(const QString& display, quint64 window) {
    Connection x(display);
    return *x ? OnScreen(*x, TopOf(*x, window)) : QRect();
}

QList<long> Values32(const QString& display, quint64 window, const char* property) {
    Connection x(display);
    QList<long> values;
    if (!*x) return values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib hands 32-bit items back as C longs, so the data is read as an array of long whatever
    // the platform's long size.
    if (XGetWindowProperty(*x, window, XInternAtom(*x, property, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32)
        for (unsigned long i = 0; i < count; ++i) values << reinterpret_cast<const long*>(data)[i];
    if (data) XFree(data);
    return values;
}

QList<QByteArray> AtomsOf(const QString& display, quint64 window, const char* property) {
    // Values32 opens and closes its own connection first. Atom names are the server's, so a second
    // connection can look them up.
    const QList<long> atoms = Values32(display, window, property);
    Connection x(display);
    QList<QByteArray> names;
    if (!*x) return names;
    for (long atom : atoms) {
        // An unknown atom gives null: the error is ignored and the name skipped.
        char* name = XGetAtomName(*x, Atom(atom));
        if (name) names << QByteArray(name);
        if (name) XFree(name);
    }
    return names;
}

bool WindowManagerRuns(const QString& display) {
    Connection x(display);
    if (!*x) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Only checks that the root window carries one window value; the window it names is not
    // examined.
    const bool set = XGetWindowProperty(*x, DefaultRootWindow(*x), XInternAtom(*x, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                        1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     data && count == 1;
    if (data) XFree(data);
    return set;
}

bool RequestClose(const QString& display, quint64 window) {
    Connection x(display);
    if (!*x) return false;
    XEvent event;
    // Zeroed so the unused data fields are sent as 0.
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(*x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // data.l[0] names the protocol and data.l[1] carries its timestamp.
    event.xclient.data.l[0] = long(XInternAtom(*x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask and no propagation, the event goes to the client that created the window.
    // XSync returns only once the server has handled the send.
    const bool sent = XSendEvent(*x, window, False, NoEventMask, &event) != 0;
    XSync(*x, False);
    return sent;
}

}  // namespace xlib
