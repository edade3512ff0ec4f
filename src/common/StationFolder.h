#pragma once
#include <QDir>
#include <QString>

// The station folder (where every file of the station lives) and the names of its files.
class StationFolder {
public:
    explicit StationFolder(QString root = {});

    QString Root() const { return root_; }
    QString File(const QString& name) const;  // root + "/" + name

    // A name in a folder: one "/" between them, also when the folder as typed by an
    // operator ends in one ("/mnt/other/" + "DIDU.CFG" is "/mnt/other/DIDU.CFG").
    static QString Join(const QString& folder, const QString& name);

    // Finds an existing file whatever its letter case ("DIDU.AKT" or "didu.akt"); falls back
    // to the name as given when none exists.
    static QString FindCaseInsensitive(const QString& folder, const QString& name);
    // The same for a file or a folder.
    static QString FindCaseInsensitiveEntry(const QString& folder, const QString& name);
    // The same for whatever stands at the name: a file, a folder, a pipe, a socket, a device, a
    // link. Another station's files are found so: whatever that station's folder holds at one of
    // its names is then judged as the reader judges it, in whichever letter case it stands.
    static QString FindWhateverStands(const QString& folder, const QString& name);

    // True when the relative name stays inside the folder (no "..", no absolute path).
    static bool StaysInside(const QString& relativeName);

    // Names of the station's files, spelt as stations already in service and their clients spell them.
    static constexpr const char* ProbeConfig = "DIDU.CFG";
    static constexpr const char* CurrentData = "DIDU.AKT";
    static constexpr const char* Groups = "DIDU.SKU";
    static constexpr const char* PcSettings = "ZOLT_PC.CFG";
    static constexpr const char* WindowLayout = "ZOLT.INI";
    static constexpr const char* Passwords = "PASSWORD.CFG";
    static constexpr const char* Email = "EMAIL.INI";
    static constexpr const char* EmailLog = "E_mail.log";
    static constexpr const char* Stack = "KOMIN.CFG";
    static constexpr const char* Aerosol = "AERO.CFG";
    static constexpr const char* StationAddress = "IP_adresa_S.ini";
    static constexpr const char* ScanRanges = "IPadresy.ini";
    static constexpr const char* SharePaths = "CESTY.CFG";
    static constexpr const char* Panels = "PANEL.CFG";
    static constexpr const char* DataPanel = "PANEL_S.CFG";
    static constexpr const char* CommLog = "LOG_ZOLTS.TXT";
    static constexpr const char* AlarmSound = "alarm.wav";
    static constexpr const char* Manual = "MANUAL.chm";
    static constexpr const char* SiteMap = "mapa.bmp";
    static constexpr const char* DefaultUsers = "USERS.DEFAULT";
    static constexpr const char* TrendFolder = "PRUBEH";
    static constexpr const char* AerosolFolder = "AERO";
    static constexpr const char* ExportFolder = "EXPORT";
    static constexpr const char* DatabaseFolder = "DATABASE";

private:
    static QString FindInAnyCase(const QString& folder, const QString& name, QDir::Filters kinds);

    QString root_;
};
