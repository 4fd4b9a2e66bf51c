// The rows of the command catalog, kept as text rows in the catalog's own order so they can be read
// against the command vocabulary row by row. Aliases are separated by single spaces.
#include "cmd/catalog.hpp"

#include <cstddef>
#include <string_view>

namespace zed::cmd {

namespace {

struct CatalogRow {
    const char* name;
    const char* aliases;
    const char* title;
    const char* category;
    const char* description;
};

// clang-format off
// civil maintenance
constexpr CatalogRow kCxRows[] = {
    {"CIVILUPDATE", "CUP", "Civil Update", "Civil", "Brings every civil object up to date with what it depends on and redraws it"},
    {"CIVILREBUILD", "CRB", "Civil Rebuild", "Civil", "Rebuilds the selected civil objects (even locked or manual ones) and everything that depends on them"},
    {"CIVILSELECT", "CSEL", "Select Civil Object", "Civil", "Selects a civil object by its name"},
};

// points, surfaces and roads
constexpr CatalogRow kCvDesignRows[] = {
    {"CREATEPOINTS", "CPOINTS COGOPOINT", "Create Points", "Survey", "Creates COGO points by clicking or typing northing, easting and elevation"},
    {"POINTGROUP", "PGROUP", "Point Group", "Survey", "Creates a point group from all points, point numbers, descriptions or elevations"},
    {"DESCKEYS", "DKEYS", "Description Keys", "Survey", "Opens the description key editor (field codes, layers, symbols, linework)"},
    {"CREATESURFACE", "CSURFACE TINSURFACE", "Create Surface", "Surfaces", "Creates a TIN surface from all points or a point group"},
    {"ADDBREAKLINES", "BREAKLINES ADDBL", "Add Breaklines", "Surfaces", "Adds polylines or feature lines to a surface as breaklines"},
    {"ADDBOUNDARY", "SBOUNDARY", "Add Surface Boundary", "Surfaces", "Adds an outer, hide, show or data boundary to a surface from closed polylines"},
    {"ADDCONTOURS", "CONTOURDATA", "Add Contours", "Surfaces", "Adds polylines at their elevations to a surface as contour data"},
    {"SURFACEEDIT", "SEDIT EDITSURFACE", "Edit Surface", "Surfaces", "Adds or deletes TIN points, swaps or deletes edges, raises, lowers, simplifies or smooths a surface"},
    {"SURFACEVOLUME", "SVOLUME VOLSURFACE", "Surface Volume", "Surfaces", "Cut and fill between two surfaces, optionally as a volume surface"},
    {"CREATEALIGNMENT", "CALIGN ALIGNMENT", "Create Alignment", "Roads", "Draws a road centerline by clicking PIs (curves from the design standard) or from a polyline"},
    {"OFFSETALIGNMENT", "OALIGN", "Offset Alignment", "Roads", "Creates alignments offset left, right or both from an alignment"},
    {"CURBRETURN", "CRETURN", "Curb Return", "Roads", "Creates a curb return arc between two crossing alignments"},
    {"ADDPI", "INSERTPI", "Add PI", "Roads", "Inserts PIs into an alignment where you click"},
    {"DELETEPI", "REMOVEPI", "Delete PI", "Roads", "Deletes PIs of an alignment"},
    {"STATIONEQUATION", "STAEQ", "Station Equation", "Roads", "Adds a station equation (back and ahead stations) to an alignment"},
    {"CREATEPROFILE", "EGPROFILE CPROFILE", "Create Profile from Surface", "Roads", "Samples a surface along an alignment into an existing ground profile"},
    {"CREATEPROFILEVIEW", "PROFILEVIEW CPVIEW", "Create Profile View", "Roads", "Places a profile view (graph) of an alignment's profiles"},
    {"DRAWPROFILE", "FGPROFILE LAYOUTPROFILE", "Draw Design Profile", "Roads", "Draws the finished grade by clicking PVIs in a profile view (curve lengths from K)"},
    {"CREATEASSEMBLY", "CASSEMBLY TYPICALSECTION", "Create Assembly", "Roads", "Creates a typical section (rural, urban, divided) from the standard's road class"},
    {"ADDSUBASSEMBLY", "SUBASSEMBLY", "Add Subassembly", "Roads", "Adds a lane, shoulder, curb, ditch, daylight or other part to an assembly"},
    {"CREATECORRIDOR", "CCORRIDOR CORRIDOR", "Create Corridor", "Roads", "Builds a corridor from an alignment, profile and assembly, daylighting to a surface"},
    {"SAMPLELINES", "SLINES", "Sample Lines", "Roads", "Creates sample lines across an alignment every interval for cross sections"},
    {"SECTIONVIEWS", "SVIEWS XSECTIONS", "Section Views", "Roads", "Places the cross section views of a sample line group"},
    {"MASSHAUL", "MHAUL", "Mass Haul", "Roads", "Places a mass haul diagram with free haul and overhaul"},
    {"COMPUTEVOLUMES", "CVOLUMES EARTHWORK", "Compute Volumes", "Roads", "Computes cut and fill volumes along a sample line group"},
};

// grading, drainage, parcels, sheets, exchange and survey
constexpr CatalogRow kCvSiteRows[] = {
    {"FEATURELINE", "FEAT", "Feature Line", "Grading", "Creates a feature line from clicked points or from a polyline"},
    {"SETELEVATION", "SETELEV", "Set Elevation", "Grading", "Sets the elevation of feature line vertices"},
    {"SETGRADE", "SETGR", "Set Grade", "Grading", "Sets the grade of feature line segments"},
    {"ELEVATIONSFROMSURFACE", "ELEVFROMSURF EFS", "Elevations from Surface", "Grading", "Gives a feature line the elevations of a surface, with grade breaks where it crosses triangles"},
    {"RAISELOWER", "RAISE LOWER", "Raise/Lower Feature Line", "Grading", "Raises or lowers feature lines by a given height"},
    {"INSERTELEVPOINT", "IEP ELEVPOINT", "Insert Elevation Point", "Grading", "Inserts an elevation point into a feature line segment"},
    {"GRADING", "GRADE GRD", "Grading", "Grading", "Grades from a feature line to a surface, elevation or distance at a slope (pads, ponds, embankments)"},
    {"GRADINGBALANCE", "BALANCE GBAL", "Balance Cut and Fill", "Grading", "Raises or lowers a grading so cut and fill balance"},
    {"CREATENETWORK", "NETWORK STORMNET", "Create Pipe Network", "Drainage", "Creates a storm or sewer pipe network"},
    {"LAYOUTPIPES", "LAYPIPES PIPES", "Lay Out Pipes", "Drainage", "Lays out pipes and structures of a pipe network by clicking points"},
    {"PIPEDESIGN", "DESIGNPIPES PDESIGN", "Design Pipes", "Drainage", "Sizes the pipes and sets inverts by the rational method, rules and hydraulics"},
    {"CATCHMENT", "CATCH WATERSHED", "Catchment", "Drainage", "Creates a catchment by its boundary or by delineating the area draining to a point"},
    {"PRESSURENETWORK", "PRESSURE WATERLINE", "Pressure Network", "Drainage", "Lays out a water main along a path at cover below the surface"},
    {"CREATEPARCELS", "PARCELS LOTS", "Create Parcels", "Parcels", "Creates parcels from closed polylines or from lot lines"},
    {"RIGHTOFWAY", "ROW", "Right of Way", "Parcels", "Creates a right-of-way parcel along an alignment"},
    {"SLIDELINE", "SLIDE", "Slide Line Subdivision", "Parcels", "Cuts a lot of a given area off a parcel with a line at a fixed direction"},
    {"SWINGLINE", "SWING", "Swing Line Subdivision", "Parcels", "Cuts a lot of a given area off a parcel with a line turning about a point"},
    {"SUBDIVIDE", "SUBDIV", "Subdivide Parcel", "Parcels", "Splits a parcel into lots of a given area or frontage along a frontage line"},
    {"RENUMBERPARCELS", "RENUMBER RENUMLOTS", "Renumber Parcels", "Parcels", "Renumbers the parcels a path you draw passes through"},
    {"TECHDESC", "TD TECHNICALDESCRIPTION", "Technical Description", "Parcels", "Writes the technical description of a lot (DENR/LMB style)"},
    {"VIEWFRAMES", "VFRAMES FRAMES", "View Frames", "Sheets", "Creates view frames along an alignment for plan and profile sheets"},
    {"CREATESHEETS", "SHEETS PLANPROFILE", "Create Sheets", "Sheets", "Creates plan and profile sheet layouts from view frames"},
    {"SECTIONSHEETS", "XSHEETS", "Section Sheets", "Sheets", "Creates sheet layouts of cross section views"},
    {"REPORT", "REPORTS CIVILREPORT", "Report", "Sheets", "Opens the report dialog: any report as a table, CSV or PDF"},
    {"STAKEOUT", "STAKE", "Stakeout Report", "Sheets", "Station, offset, northing, easting and elevation along an alignment"},
    {"EARTHWORKREPORT", "VOLREPORT", "Earthwork Report", "Sheets", "Cut, fill and cumulative volumes by station along an alignment"},
    {"PIPEREPORT", "", "Pipe Report", "Sheets", "The pipes of a network: size, length, slope, flow, capacity"},
    {"STRUCTUREREPORT", "", "Structure Report", "Sheets", "The structures of a network: rims, inverts, depths"},
    {"AREATABLE", "PARCELREPORT", "Parcel Area Table", "Sheets", "A table of parcel numbers, areas and perimeters"},
    {"LOTDATA", "LDC", "Lot Data Computation", "Sheets", "Lines, bearings, distances, latitudes and departures of a lot"},
    {"ALIGNMENTREPORT", "ALREPORT", "Alignment Report", "Sheets", "Stations, bearings, curve data and coordinates of an alignment"},
    {"IMPORTLANDXML", "LANDXMLIN -IMPORTLANDXML", "Import LandXML", "Survey", "Reads points, surfaces, alignments, profiles and parcels from a LandXML file"},
    {"EXPORTLANDXML", "LANDXMLOUT -EXPORTLANDXML", "Export LandXML", "Survey", "Writes the project's civil objects to a LandXML 1.2 file"},
    {"IMPORTPOINTS", "POINTSIN -IMPORTPOINTS", "Import Points", "Survey", "Reads a point file (PNEZD, PENZD …)"},
    {"EXPORTPOINTS", "POINTSOUT -EXPORTPOINTS", "Export Points", "Survey", "Writes points to a point file (PNEZD, PENZD …)"},
    {"IMPORTRAW", "RAWIN -IMPORTRAW", "Import Survey Raw File", "Survey", "Reads total-station raw data (RW5, SDR, GSI, CSV) and reduces it to points"},
    {"IMPORTGIS", "GISIN -IMPORTGIS", "Import GIS Data", "Survey", "Reads Shapefile, GeoJSON or KML/KMZ features as points and linework"},
    {"EXPORTGIS", "GISOUT -EXPORTGIS", "Export GIS Data", "Survey", "Writes points, parcels, alignments and networks as Shapefile or GeoJSON"},
    {"EXPORTKML", "KMLOUT -EXPORTKML", "Export KML", "Survey", "Writes the project for Google Earth (KML or KMZ)"},
    {"IMPORTLAS", "LASIN -IMPORTLAS", "Import Point Cloud", "Survey", "Makes a surface from a LAS or LAZ point cloud (ground points, thinned)"},
    {"IMPORTDEM", "DEMIN -IMPORTDEM", "Import DEM", "Survey", "Makes a grid surface from a GeoTIFF or Esri ASCII grid"},
    {"TRAVERSE", "TRAV ADJUSTTRAVERSE", "Traverse Adjustment", "Survey", "Adjusts a traverse (compass, transit, Crandall or least squares) and moves its points"},
    {"LEASTSQUARES", "LSQ NETWORKADJUST", "Least Squares Adjustment", "Survey", "Adjusts the whole survey network by least squares, holding control points"},
    {"COORDINATESYSTEM", "CRS EPSG", "Coordinate System", "Survey", "Sets the project's coordinate system (PRS92 zones, UTM, WGS 84) and combined factor"},
};

// analysis and production features
constexpr CatalogRow kProRows[] = {
    {"BOQ", "BILLOFQUANTITIES COSTESTIMATE", "Bill of Quantities", "Pro", "DPWH bill of quantities, cost estimate and program of works: quantities from the project, unit costs, OCM, profit and VAT"},
    {"BOQGATHER", "", "Gather Quantities", "Pro", "Gathers earthwork, pavement and drainage quantities into the bill of quantities"},
    {"BOQADD", "BOQITEM", "Add Pay Item", "Pro", "Adds a pay item line with a typed quantity to the bill of quantities"},
    {"BOQCOST", "UNITCOST", "Unit Cost", "Pro", "Sets the unit (direct) cost of a pay item in the bill of quantities"},
    {"BOQREPORT", "POW PROGRAMOFWORKS", "BOQ / POW Report", "Pro", "Writes the bill of quantities, detailed estimate, program of works, schedule or quantity sources to PDF, CSV or text"},
    {"VIEW3D", "3D V3D 3DVIEW", "3D View", "Pro", "Shows the project in 3D: surfaces coloured by elevation, the corridor, pipes, alignments (Zedarez Pro)"},
    {"DRIVE", "DRIVETHROUGH", "Drive-Through", "Pro", "Drives along an alignment at a driver's eye height on the finished road, in the 3D view (Zedarez Pro)"},
    {"EXAGGERATION3D", "VEXAG EXAG3D", "3D Vertical Exaggeration", "Pro", "Sets how much the 3D view stretches heights (1 = true scale) (Zedarez Pro)"},
    {"SWEPTPATH", "SWEPT TURNPATH VEHICLEPATH", "Vehicle Swept Path", "Pro", "A design vehicle (P, SU, BUS, WB-12 … WB-20) follows an alignment, polyline or arc: wheel tracks, body envelope, maximum swept width and a steering check"},
    {"SWEPTTEMPLATE", "TURNTEMPLATE MINTURN", "Minimum Turn Template", "Pro", "Draws a design vehicle's minimum turning path (AASHTO-style template) at a point"},
    {"SWEPTREPORT", "SWEPTREP", "Swept Path Report", "Pro", "The maximum swept width, off-tracking and steering of a swept path, in plain words"},
    {"SWEPTDELETE", "SWEPTDEL", "Delete Swept Paths", "Pro", "Removes swept paths and their graphics"},
    {"SWEPTPATHS", "TURNINGPATHS VEHICLES", "Turning Paths", "Pro", "The Turning Paths window: the project's swept paths and its design vehicle table"},
    {"JUNCTION", "JDESIGN", "Junction Designer", "Pro", "Opens the guided intersection and roundabout designer"},
    {"INTERSECTION", "INTX", "Intersection", "Pro", "Designs an intersection of two roads: curb return radii from the design vehicle, widening, the corridor split"},
    {"ROUNDABOUT", "RBT", "Roundabout", "Pro", "Designs a roundabout where roads meet: circle, entry and exit curbs, splitter islands, checked against the FHWA guide"},
    {"JUNCTIONEDIT", "JEDIT", "Edit Junction", "Pro", "Opens an intersection or roundabout in the junction designer"},
    {"JUNCTIONREPORT", "JREPORT", "Junction Report", "Pro", "Lists an intersection's or roundabout's design and checks"},
    {"JUNCTIONDELETE", "JDELETE", "Delete Junction", "Pro", "Deletes an intersection or roundabout and the alignments it made"},
    {"HYDRO", "HYD", "Hydro", "Pro", "Opens the Hydro window: culverts, ditches, ponds, flood maps, dam break, reservoirs, tables and reports"},
    {"CULVERT", "CUL", "Culvert", "Pro", "A culvert crossing: inlet and outlet control headwater (FHWA HDS-5)"},
    {"DITCH", "DIT", "Ditch", "Pro", "An open ditch: normal depth, velocity, shear and freeboard against its lining"},
    {"POND", "DPOND", "Detention Pond", "Pro", "A detention pond from a surface: stage–storage, outlets, routing of the design storm"},
    {"FLOODMAP", "FLOOD", "Flood Map", "Pro", "Flooded area and depth bands for a water level or a water surface along a river"},
    {"DAMBREAK", "DBREAK", "Dam Break", "Pro", "A simplified dam-break: Froehlich breach, outflow hydrograph, downstream peaks and inundation"},
    {"AREACAPACITY", "AREACAP ACAP", "Area–Capacity", "Pro", "A reservoir's area–capacity table from a surface"},
    {"HYDROREPORT", "HYREP", "Hydro Report", "Pro", "A hydro object's report, shown or saved as PDF or CSV"},
    {"HYDROLIST", "HYLIST", "Hydro List", "Pro", "Every hydro object with its result"},
    {"HYDRODELETE", "HYDEL", "Delete Hydro Object", "Pro", "Deletes a culvert, ditch, pond, flood map, dam-break study or reservoir by name"},
    {"WATERNET", "WN", "Water Network Analysis", "Pro", "Opens the water network analysis window: demands, sources, pumps, valves, patterns, the 24-hour run and its results"},
    {"WNDEMAND", "WND", "Water Demand", "Pro", "Sets the water demand (L/s or gpm) and its pattern at fittings of a pressure network"},
    {"WNRESERVOIR", "WNR", "Water Reservoir", "Pro", "Makes a fitting a reservoir (a fixed water level: a source, a spring box, a connection to a main)"},
    {"WNTANK", "WNT", "Water Tank", "Pro", "Makes a fitting a storage tank with its bottom, levels and diameter; its level moves through the run"},
    {"WNPUMP", "WNP", "Water Pump", "Pro", "Makes a pipe a pump, by its design flow and head (or a power)"},
    {"WNVALVE", "WNV", "Water Valve", "Pro", "Makes a pipe a valve: PRV, PSV, PBV, FCV or TCV with its setting"},
    {"WNCLEAR", "", "Clear Water Element", "Pro", "Takes a fitting's demand or source, or a pipe's pump or valve, away"},
    {"WNRUN", "WNA", "Run Water Analysis", "Pro", "Runs the water network analysis (extended period) and shows the results on the plan"},
    {"WNTIME", "", "Water Results Time", "Pro", "Chooses the hour whose results the plan shows, and what colours the pipes"},
    {"WNIMPORT", "", "Import EPANET Network", "Pro", "Reads an EPANET .inp file as a pressure network with its whole analysis setup"},
    {"WNEXPORT", "", "Export EPANET Network", "Pro", "Writes a pressure network and its analysis setup as an EPANET .inp file"},
    {"WNREPORT", "", "Water Analysis Report", "Pro", "Writes the analysis results (every node and link at every hour) as CSV"},
    {"GEOID", "GEOIDHEIGHT GH", "Geoid Heights", "Pro", "EGM2008 geoid height at a point, and point heights converted between GNSS (ellipsoidal) and orthometric"},
    {"CALIBRATE", "SITECAL LOCALIZE", "Site Calibration", "Pro", "Fits the local grid to GNSS control points (Helmert, affine or rigid; vertical plane) and moves measured points into it"},
    {"FIELDTOFINISH", "FTF LINEWORK", "Field-to-Finish", "Pro", "Draws linework from point codes (B, E, C, A line codes) and keeps it as surface breaklines"},
    {"SURVEYPRO", "SPRO", "Varida Rev", "Pro", "Opens the Varida Rev window: geoid, site calibration, field-to-finish and stakeout files"},
    {"STAKEOUTFILE", "STAKEFILE SOF", "Stakeout File", "Pro", "Writes points or an alignment's stakeout points for data collectors: CSV, Carlson RW5, Leica GSI, Sokkia SDR, LandXML"},
    {"CLOUDS", "POINTCLOUDS PCWINDOW", "Point Clouds", "Pro", "Opens the Point Clouds window: ground filter, classes, breaklines and a surface, with every setting"},
    {"CLOUDIMPORT", "PCIMPORT -CLOUDIMPORT", "Import Point Cloud (Pro)", "Pro", "Reads a LAS or LAZ file into a point cloud you can filter and classify"},
    {"CLOUDGROUND", "PCGROUND GROUNDFILTER", "Ground Filter", "Pro", "Finds the ground points of a point cloud (cloth simulation or progressive morphological filter)"},
    {"CLOUDCLASSIFY", "PCCLASSIFY", "Classify Point Cloud", "Pro", "Classifies a point cloud by height above ground, intensity and planarity (vegetation, buildings, noise, road)"},
    {"CLOUDBREAKLINES", "PCBREAKLINES PCBL", "Breaklines from Point Cloud", "Pro", "Traces tops and toes of slopes and edges of pavement from a point cloud's ground"},
    {"CLOUDSURFACE", "PCSURFACE", "Surface from Point Cloud", "Pro", "Makes a TIN surface from a point cloud's classified ground and breaklines"},
    {"CLOUDLIST", "PCLIST", "List Point Cloud", "Pro", "Lists a point cloud's classes and what was done to it"},
    {"CLOUDDISPLAY", "PCDISPLAY", "Show/Hide Point Cloud", "Pro", "Shows or hides a point cloud's points in the drawing"},
    {"CLOUDRESET", "PCRESET", "Reset Point Cloud Classes", "Pro", "Gives a point cloud the classes it had in its file again"},
    {"CLOUDEXPORT", "PCEXPORT", "Export Point Cloud", "Pro", "Writes a point cloud with its classes as a LAS file"},
    {"CLOUDDELETE", "PCDELETE", "Delete Point Cloud", "Pro", "Removes a point cloud and its breaklines from the project"},
    {"SHEETSET", "SSET", "Sheet Set", "Pro", "Opens the DPWH plan set: cover sheet with location map and index, general notes and design criteria, typical sections, plan and profile and cross-section sheets, each with the DPWH title block."},
    {"-SHEETSET", "", "Sheet Set (command line)", "Pro", "Makes the plan set from its saved settings (Make), or removes its layouts (Remove), at the command line."},
    {"DEDREPORT", "DEDR", "DED Report", "Pro", "Writes the detailed engineering design report outline (design criteria, alignment, profile, typical sections, quantities, hydrology, list of plans) as a PDF."},
    {"EXPORTIFC", "IFC IFCOUT -EXPORTIFC", "Export IFC 4.3", "Pro", "Opens the IFC export (-EXPORTIFC asks for the file on the command line): writes the project's alignments (horizontal and vertical layouts), surfaces (TIN) and corridors (roads with pavement, course and kerb solids) as an IFC 4.3 file, georeferenced when the project has a coordinate system."},
    {"EXPORTMC", "MCEXPORT MACHINECONTROL -EXPORTMC", "Machine Control Export", "Pro", "Opens the machine control export (-EXPORTMC on the command line): writes a design surface and/or road lines for grader and dozer systems: LandXML 1.2 (TIN and alignment with its design profile only) or DXF (3D faces and 3D polylines)."},
    {"DATASHORTCUT", "DSC CREATEREF -DATASHORTCUT", "Data Shortcut", "Pro", "Opens the data shortcuts (-DATASHORTCUT on the command line): uses a surface, alignment or profile of another Zedarez project here, read-only, kept up to date when that project is saved."},
    {"SYNCSHORTCUTS", "DSSYNC REFRESHREFS", "Refresh Data Shortcuts", "Pro", "Brings data shortcuts up to date from their source projects (those that changed, or all)."},
    {"PROMOTESHORTCUT", "DSPROMOTE", "Promote Data Shortcut", "Pro", "Makes a data shortcut this project's own object: it stops following its source and can be edited."},
    {"SHORTCUTS", "DSLIST", "List Data Shortcuts", "Pro", "Lists the data shortcuts in this project, where each comes from and whether it is up to date."},
    {"OPTIMIZE", "OPTIMISE OPTWIN", "Optimize", "Pro", "Opens the Optimize window: profile optimisation settings and results, alignment alternatives"},
    {"OPTIMIZEPROFILE", "OPTIMISEPROFILE OPTPROF", "Optimize Profile", "Pro", "The least-cost design profile (earthwork and haul) within grade and K limits, as a new layout profile"},
    {"ALIGNALTERNATIVES", "ALTALIGN ALTS", "Alignment Alternatives", "Pro", "Variants of an alignment, each with an optimized profile, compared by length, earthwork and cost and drawn on the plan"},
    {"ADOPTALTERNATIVE", "ADOPTALT", "Adopt Alternative", "Pro", "Makes a variant of the last alignment study a real alignment with its profiles"},
};

// layouts, viewports and page setups
constexpr CatalogRow kLoRows[] = {
    {"LAYOUT", "LO -LAYOUT", "Layout", "View", "Creates and modifies drawing layout tabs"},
    {"MODEL", "", "Model", "View", "Switches from a layout tab to the Model tab"},
    {"MSPACE", "MS", "Model Space", "View", "Switches from paper space to a model space viewport"},
    {"PSPACE", "PS", "Paper Space", "View", "Switches from a model space viewport to paper space"},
    {"MVIEW", "MV -MVIEW", "Layout Viewports", "View", "Creates and controls layout viewports"},
    {"VPORTS", "-VPORTS", "Viewports", "View", "Creates layout viewports (as MVIEW in a layout)"},
    {"VPCLIP", "", "Clip Viewport", "View", "Clips layout viewport objects and reshapes the viewport border"},
    {"VPMAX", "", "Maximize Viewport", "View", "Expands the current layout viewport for editing"},
    {"VPMIN", "", "Minimize Viewport", "View", "Restores the current layout viewport"},
    {"VPSCALE", "", "Viewport Scale", "View", "Lists the scale of the selected layout viewport"},
    {"VPLAYER", "", "Viewport Layers", "Layers", "Sets layer visibility and overrides within viewports"},
    {"CHSPACE", "", "Change Space", "Modify", "Moves objects between model space and paper space"},
    {"PAGESETUP", "", "Page Setup", "File", "Controls the page layout, plotting device, paper size, and other settings for each new layout"},
};

// references, images and utilities
constexpr CatalogRow kRfRows[] = {
    {"XREF", "XR", "External References", "Insert", "Opens the External References palette"},
    {"-XREF", "-XR", "External References", "Insert", "Attaches, overlays, reloads, unloads, detaches, binds and repaths external references on the command line"},
    {"XATTACH", "XA", "Attach External Reference", "Insert", "Inserts a DWG or DXF file as an external reference"},
    {"XBIND", "XB -XBIND -XB", "Bind External Reference Symbols", "Insert", "Binds dependent symbols of an xref (layers, linetypes, styles, blocks) to the drawing"},
    {"XCLIP", "XC CLIP", "Clip External Reference", "Insert", "Crops the display of a selected external reference or block reference to a boundary"},
    {"XOPEN", "", "Open Reference", "Insert", "Opens a selected drawing reference in a new window"},
    {"IMAGE", "IM", "Image", "Insert", "Opens the External References palette for images"},
    {"-IMAGE", "-IM", "Image", "Insert", "Attaches, reloads, unloads, detaches and repaths raster images on the command line"},
    {"IMAGEATTACH", "IAT", "Attach Image", "Insert", "Inserts a reference to an image file"},
    {"IMAGECLIP", "ICL", "Clip Image", "Insert", "Crops the display of a selected image to a specified boundary"},
    {"IMAGEADJUST", "IAD -IMAGEADJUST", "Adjust Image", "Insert", "Controls the image display of the brightness, contrast, and fade values of images"},
    {"IMAGEFRAME", "", "Image Frame", "Insert", "Controls whether image frames are displayed and plotted"},
    {"TRANSPARENCY", "", "Image Transparency", "Insert", "Controls whether background pixels in an image are transparent or opaque"},
    {"AUDIT", "", "Audit", "Tools", "Evaluates the integrity of a drawing and corrects some errors"},
    {"RECOVER", "DRAWINGRECOVERY", "Recover", "File", "Repairs and then opens a damaged drawing file"},
    {"CAL", "", "Calculator", "Tools", "Evaluates mathematical and geometric expressions"},
    {"QUICKCALC", "QC", "QuickCalc", "Tools", "Opens the QuickCalc calculator"},
    {"SCRIPT", "SCR", "Run Script", "Tools", "Executes a sequence of commands from a script file"},
    {"RSCRIPT", "", "Repeat Script", "Tools", "Repeats a script file"},
    {"DELAY", "", "Delay", "Tools", "Provides a timed pause within a script"},
    {"RESUME", "", "Resume", "Tools", "Continues an interrupted script"},
    {"TIME", "", "Time", "Inquiry", "Displays the date and time statistics of a drawing"},
    {"REDRAW", "R REDRAWALL RA", "Redraw", "View", "Refreshes the display in the current viewport"},
    {"QNEW", "", "Quick New", "File", "Starts a new drawing from the default drawing template"},
    {"PUBLISH", "", "Publish", "File", "Publishes drawing sheets to a multi-sheet PDF"},
    {"-PAGESETUP", "", "Page Setup", "File", "Sets the current layout's page setup on the command line"},
    {"HATCHGENERATEBOUNDARY", "", "Generate Boundary", "Modify", "Creates non-associated polylines around selected hatches"},
    {"HATCHSETBOUNDARY", "", "Recreate Boundary", "Modify", "Redefines a selected hatch or fill to conform to a different closed boundary"},
};

// drawing tools, layer tools, attributes and block editing
constexpr CatalogRow kDrRows[] = {
    {"MLINE", "ML", "Multiline", "Draw", "Creates multiple parallel lines"},
    {"MLSTYLE", "", "Multiline Style", "Draw", "Creates, modifies, and manages multiline styles"},
    {"MLEDIT", "-MLEDIT", "Multiline Edit", "Modify", "Edits multiline intersections, breaks, and vertices"},
    {"SKETCH", "", "Sketch", "Draw", "Creates a series of freehand line segments"},
    {"TRACE", "", "Trace", "Draw", "Creates solid lines"},
    {"BLEND", "BLENDCURVES", "Blend Curves", "Draw", "Creates a spline in the gap between two selected lines or curves"},
    {"SPLINEDIT", "SPE", "Edit Spline", "Modify", "Modifies the parameters of a spline or converts a spline-fit polyline to a spline"},
    {"ISOPLANE", "", "Isoplane", "Settings", "Specifies the current isometric plane"},
    {"UCS", "-UCS", "UCS", "Tools", "Sets the origin and orientation of the current user coordinate system"},
    {"UCSMAN", "UC DDUCS", "UCS Manager", "Tools", "Manages defined user coordinate systems"},
    {"UCSICON", "", "UCS Icon", "View", "Controls the visibility and placement of the UCS icon"},
    {"VIEW", "V DDVIEW", "View", "View", "Saves and restores named views"},
    {"-VIEW", "-V", "View", "View", "Saves and restores named views (command line)"},
    {"LIMITS", "", "Drawing Limits", "Settings", "Sets and controls the limits of the grid display"},
    {"BASE", "", "Base Point", "Blocks", "Sets the insertion base point for the current drawing"},
    {"LAYDEL", "", "Layer Delete", "Layers", "Deletes layers and all objects on them"},
    {"LAYMRG", "", "Layer Merge", "Layers", "Merges selected layers into a target layer"},
    {"LAYMCH", "", "Layer Match", "Layers", "Changes the layer of selected objects to match the destination layer"},
    {"LAYWALK", "", "Layer Walk", "Layers", "Dynamically displays objects on selected layers"},
    {"LAYERP", "", "Layer Previous", "Layers", "Undoes the last change or set of changes made to layer settings"},
    {"LAYERPMODE", "", "Layer Previous Mode", "Layers", "Turns the tracking of changes made to layer settings on and off"},
    {"LAYERSTATE", "LAS LAYERSTATESMANAGER", "Layer States Manager", "Layers", "Saves, restores, and manages named layer states"},
    {"COPYTOLAYER", "", "Copy to Layer", "Layers", "Copies one or more objects to another layer"},
    {"SETBYLAYER", "", "Set to ByLayer", "Modify", "Changes the property and ByBlock settings of selected objects to ByLayer"},
    {"MINSERT", "", "Multiple Insert", "Blocks", "Inserts multiple instances of a block in a rectangular array"},
    {"ATTDISP", "", "Attribute Display", "Blocks", "Controls the visibility overrides for all block attributes in a drawing"},
    {"ATTSYNC", "", "Synchronize Attributes", "Blocks", "Updates block references with new and changed attributes from a block definition"},
    {"ATTREDEF", "", "Redefine Block with Attributes", "Blocks", "Redefines a block and updates associated attributes"},
    {"BATTMAN", "", "Block Attribute Manager", "Blocks", "Manages the attributes for a selected block definition"},
    {"ATTIPEDIT", "", "Edit Attribute In Place", "Blocks", "Changes the textual content of an attribute within a block"},
    {"EATTEDIT", "", "Enhanced Attribute Editor", "Blocks", "Edits attributes in a block reference"},
    {"ATTEXT", "DDATTEXT -ATTEXT", "Attribute Extraction", "Blocks", "Extracts attribute data, informational text associated with a block, into a file"},
    {"DATAEXTRACTION", "DX EATTEXT", "Data Extraction", "Tools", "Extracts drawing data to a table or an external file"},
    {"BEDIT", "BE", "Block Editor", "Blocks", "Opens the block definition in the Block Editor"},
    {"BCLOSE", "", "Close Block Editor", "Blocks", "Closes the Block Editor"},
    {"BSAVE", "", "Save Block", "Blocks", "Saves the current block definition"},
    {"REFEDIT", "-REFEDIT", "Edit Reference", "Blocks", "Edits an xref or a block definition directly within the current drawing"},
    {"REFCLOSE", "", "Close Reference", "Blocks", "Saves back or discards changes made during in-place editing of a reference"},
    {"REFSET", "", "Reference Set", "Blocks", "Adds or removes objects from a working set during in-place editing of a reference"},
    {"PASTEBLOCK", "", "Paste as Block", "Modify", "Pastes objects copied to the clipboard as a block"},
    {"PASTESPEC", "PA", "Paste Special", "Modify", "Pastes objects from the clipboard as a block or as objects"},
};

// dimension, leader and text tools
constexpr CatalogRow kAnRows[] = {
    {"DIMJOGGED", "JOG DJO", "Jogged Dimension", "Annotate", "Creates jogged radius dimensions for large arcs and circles"},
    {"DIMJOGLINE", "DJL", "Dimension Jog Line", "Annotate", "Adds or removes a jog line on a linear or aligned dimension"},
    {"DIMBREAK", "", "Dimension Break", "Annotate", "Breaks or restores dimension and extension lines where they cross other objects"},
    {"DIMSPACE", "", "Adjust Space", "Annotate", "Adjusts the spacing between linear dimensions or angular dimensions"},
    {"DIMEDIT", "DED DIMED", "Dimension Edit", "Annotate", "Edits dimension text and extension lines"},
    {"DIMTEDIT", "DIMTED", "Dimension Text Edit", "Annotate", "Moves and rotates dimension text and relocates the dimension line"},
    {"DIMOVERRIDE", "DOV DIMOVER", "Dimension Override", "Annotate", "Controls overrides of system variables used in selected dimensions"},
    {"DIMDISASSOCIATE", "DDA", "Disassociate Dimensions", "Annotate", "Removes associativity from selected dimensions"},
    {"DIMREASSOCIATE", "DRE", "Reassociate Dimensions", "Annotate", "Associates or reassociates selected dimensions to objects or points on objects"},
    {"DIMREGEN", "", "Update Dimensions", "Annotate", "Updates the locations of all associative dimensions"},
    {"DIMINSPECT", "-DIMINSPECT", "Inspection Dimension", "Annotate", "Adds or removes inspection information for selected dimensions"},
    {"DIMCENTER", "DCE", "Center Mark", "Annotate", "Creates the center mark or the centerlines of circles and arcs"},
    {"CENTERMARK", "CM", "Centermark", "Annotate", "Creates an associative cross-shaped center mark at the center of selected circles or arcs"},
    {"CENTERLINE", "CL", "Centerline", "Annotate", "Creates an associative centerline between two selected lines"},
    {"CENTERDISASSOCIATE", "", "Disassociate Centers", "Annotate", "Removes the associativity of center marks and centerlines from the objects they define"},
    {"CENTERRESET", "", "Reset Centers", "Annotate", "Resets center marks and centerlines to the objects they belong to"},
    {"QDIM", "", "Quick Dimension", "Annotate", "Quickly creates series of dimensions from selected objects"},
    {"TOLERANCE", "TOL -TOLERANCE", "Tolerance", "Annotate", "Creates geometric tolerances contained in a feature control frame"},
    {"MLEADERALIGN", "MLA", "Align Multileaders", "Annotate", "Aligns and spaces selected multileader objects"},
    {"MLEADERCOLLECT", "MLC", "Collect Multileaders", "Annotate", "Organizes selected multileaders that contain blocks into rows or columns"},
    {"MLEADEREDIT", "MLE", "Edit Multileader", "Annotate", "Adds leader lines to, or removes leader lines from, a multileader object"},
    {"AIMLEADEREDITADD", "", "Add Leader", "Annotate", "Adds leader lines to a multileader object"},
    {"AIMLEADEREDITREMOVE", "", "Remove Leader", "Annotate", "Removes leader lines from a multileader object"},
    {"TEXTALIGN", "", "Text Align", "Annotate", "Aligns multiple text objects vertically, horizontally, or obliquely"},
    {"JUSTIFYTEXT", "", "Justify Text", "Annotate", "Changes the justification point of selected text objects without changing their locations"},
    {"SCALETEXT", "", "Scale Text", "Annotate", "Enlarges or reduces selected text objects without changing their locations"},
    {"TXT2MTXT", "TEXTTOMTEXT", "Convert to Mtext", "Annotate", "Converts or combines single-line or multiline text objects into a multiline text object"},
    {"TEXTMASK", "", "Text Mask", "Annotate", "Hides the objects behind text or mtext with a mask"},
    {"TEXTUNMASK", "", "Remove Text Mask", "Annotate", "Removes the mask from text or mtext"},
    {"QTEXT", "", "Quick Text", "Annotate", "Controls the display and plotting of text and attribute objects"},
    {"FILL", "", "Fill", "Annotate", "Controls the filling of objects such as hatches, two-dimensional solids, and wide polylines"},
    {"FIELD", "", "Field", "Annotate", "Creates a multiline text object with a field that can be updated automatically"},
    {"UPDATEFIELD", "", "Update Field", "Annotate", "Manually updates fields in selected objects in the drawing"},
    {"DWGPROPS", "", "Drawing Properties", "File", "Sets and displays the file properties of the current drawing"},
    {"SPELL", "SP", "Check Spelling", "Annotate", "Checks spelling in a drawing"},
};

// regions
constexpr CatalogRow kR8Rows[] = {
    {"REGION", "REG", "Region", "Draw", "Converts an object that encloses an area into a region object"},
    {"UNION", "UNI", "Union", "Modify", "Unions two or more regions into a single region"},
    {"SUBTRACT", "SU", "Subtract", "Modify", "Combines selected regions by subtraction"},
    {"INTERSECT", "IN", "Intersect", "Modify", "Creates a region from the overlapping area of two or more regions"},
    {"MASSPROP", "", "Mass Properties", "Inquiry", "Calculates the mass properties of regions"},
};

// plan, dview and the Blocks palette
constexpr CatalogRow kR9Rows[] = {
    {"PLAN", "", "Plan", "View", "Displays an orthographic view of the XY plane of a specified user coordinate system"},
    {"DVIEW", "DV", "Dview", "View", "Defines parallel projection or perspective views by using a camera and target"},
    {"BLOCKSPALETTE", "", "Blocks Palette", "Blocks", "Displays the Blocks palette, which you can use to insert blocks and drawings into the current drawing"},
    {"BLOCKSPALETTECLOSE", "", "Close Blocks Palette", "Blocks", "Closes the Blocks palette"},
    {"CLASSICINSERT", "", "Classic Insert", "Blocks", "Inserts a block or drawing into the current drawing using the classic version of the INSERT command"},
};

// The core drafting commands
constexpr CatalogRow kOwnRows[] = {
    {"LINE", "L", "Line", "Draw", "Creates straight line segments"},
    {"XLINE", "XL", "Construction Line", "Draw", "Creates a line of infinite length"},
    {"RAY", "", "Ray", "Draw", "Creates a semi-infinite line"},
    {"PLINE", "PL", "Polyline", "Draw", "Creates a two-dimensional polyline of line and arc segments"},
    {"CIRCLE", "C", "Circle", "Draw", "Creates a circle"},
    {"ARC", "A", "Arc", "Draw", "Creates an arc"},
    {"RECTANG", "REC RECTANGLE", "Rectangle", "Draw", "Creates a rectangular polyline"},
    {"POLYGON", "POL", "Polygon", "Draw", "Creates an equilateral closed polyline"},
    {"ELLIPSE", "EL", "Ellipse", "Draw", "Creates an ellipse or an elliptical arc"},
    {"POINT", "PO", "Point", "Draw", "Creates a point object"},
    {"DONUT", "DO DOUGHNUT", "Donut", "Draw", "Creates a filled circle or a wide ring"},
    {"SPLINE", "SPL", "Spline", "Draw", "Creates a smooth curve that passes through or near specified points"},
    {"REVCLOUD", "", "Revision Cloud", "Draw", "Creates or modifies a revision cloud"},
    {"WIPEOUT", "", "Wipeout", "Draw", "Creates a wipeout object that covers other objects"},
    {"SOLID", "SO", "2D Solid", "Draw", "Creates solid-filled triangles and quadrilaterals"},
    {"TEXT", "DT DTEXT", "Single Line Text", "Annotate", "Creates a single-line text object"},
    {"MTEXT", "T MT", "Multiline Text", "Annotate", "Creates a multiline text object"},
    {"HATCH", "H BH BHATCH -HATCH -H", "Hatch", "Draw", "Fills an enclosed area or selected objects with a hatch pattern or fill"},
    {"GRADIENT", "GD", "Gradient", "Draw", "Fills an enclosed area or selected objects with a gradient fill"},
    {"BOUNDARY", "BO -BOUNDARY -BO", "Boundary", "Draw", "Creates a region or a polyline from an enclosed area"},
    {"DIVIDE", "DIV", "Divide", "Draw", "Places evenly spaced point objects or blocks along the length or perimeter of an object"},
    {"MEASURE", "ME", "Measure", "Draw", "Places point objects or blocks at measured intervals along an object"},
    {"BLOCK", "B -BLOCK -B BMAKE", "Block", "Blocks", "Creates a block definition from selected objects"},
    {"INSERT", "I -INSERT -I DDINSERT", "Insert", "Blocks", "Displays the Blocks palette, which you can use to insert blocks and drawings into the current drawing"},
    {"WBLOCK", "W -WBLOCK", "Write Block", "Blocks", "Writes objects or a block to a new drawing file"},
    {"ATTDEF", "ATT -ATTDEF -ATT DDATTDEF", "Attribute Definition", "Blocks", "Creates an attribute definition for storing data in a block"},
    {"ATTEDIT", "ATE -ATTEDIT -ATE", "Edit Attribute", "Blocks", "Changes attribute information in a block reference"},
    {"OOPS", "", "Oops", "Modify", "Restores the objects erased last"},
    {"COPYCLIP", "", "Copy", "Modify", "Copies selected objects to the clipboard"},
    {"CUTCLIP", "", "Cut", "Modify", "Copies the selected objects to the clipboard and removes them from the drawing"},
    {"COPYBASE", "", "Copy with Base Point", "Modify", "Copies selected objects to the clipboard along with a specified base point"},
    {"PASTECLIP", "", "Paste", "Modify", "Pastes objects from the clipboard into the current drawing"},
    {"PASTEORIG", "", "Paste to Original Coordinates", "Modify", "Pastes copied objects using the coordinates from the original drawing"},
    {"ERASE", "E DELETE", "Erase", "Modify", "Removes objects from the drawing"},
    {"MOVE", "M", "Move", "Modify", "Moves objects a specified distance in a specified direction"},
    {"COPY", "CO CP", "Copy", "Modify", "Copies objects a specified distance in a specified direction"},
    {"ROTATE", "RO", "Rotate", "Modify", "Rotates objects around a base point"},
    {"SCALE", "SC", "Scale", "Modify", "Enlarges or reduces selected objects, keeping their proportions"},
    {"MIRROR", "MI", "Mirror", "Modify", "Creates a mirrored copy of selected objects"},
    {"OFFSET", "O", "Offset", "Modify", "Creates concentric circles, parallel lines and parallel curves"},
    {"TRIM", "TR", "Trim", "Modify", "Trims objects to meet the edges of other objects"},
    {"EXTEND", "EX", "Extend", "Modify", "Extends objects to meet the edges of other objects"},
    {"FILLET", "F", "Fillet", "Modify", "Rounds and fillets the edges of objects"},
    {"CHAMFER", "CHA", "Chamfer", "Modify", "Bevels the edges of objects"},
    {"STRETCH", "S", "Stretch", "Modify", "Stretches objects crossed by a selection window or polygon"},
    {"BREAK", "BR", "Break", "Modify", "Breaks the selected object between two points"},
    {"BREAKATPOINT", "", "Break at Point", "Modify", "Breaks the selected object into two at a specified point"},
    {"JOIN", "J", "Join", "Modify", "Joins the endpoints of lines, arcs and polylines to create a single object"},
    {"LENGTHEN", "LEN", "Lengthen", "Modify", "Changes the length of objects and the included angle of arcs"},
    {"ALIGN", "AL", "Align", "Modify", "Aligns objects with other objects in 2D"},
    {"ARRAY", "AR -ARRAY -AR", "Array", "Modify", "Creates copies of objects arranged in a pattern"},
    {"ARRAYRECT", "", "Rectangular Array", "Modify", "Distributes object copies into rows and columns"},
    {"ARRAYPOLAR", "", "Polar Array", "Modify", "Evenly distributes object copies in a circular pattern"},
    {"ARRAYPATH", "", "Path Array", "Modify", "Evenly distributes object copies along a path or a portion of a path"},
    {"ARRAYEDIT", "", "Array Edit", "Modify", "Edits associative array objects and their source objects"},
    {"ARRAYCLOSE", "", "Close Array", "Modify", "Saves or discards changes made to an array's source objects"},
    {"HATCHEDIT", "HE -HATCHEDIT", "Hatch Edit", "Modify", "Modifies an existing hatch or fill"},
    {"TABLE", "TB -TABLE", "Table", "Annotate", "Creates an empty table object"},
    {"TABLEDIT", "-TABLEDIT", "Table Edit", "Annotate", "Edits text in a table cell"},
    {"TABLESTYLE", "TS", "Table Style", "Annotate", "Creates, modifies and sets table styles"},
    {"MATCHCELL", "", "Match Cell", "Annotate", "Applies the properties of a selected table cell to other table cells"},
    {"TINSERT", "", "Insert Block in Table Cell", "Annotate", "Inserts a block in a table cell"},
    {"EXPLODE", "X", "Explode", "Modify", "Breaks a compound object into its component objects"},
    {"PEDIT", "PE", "Polyline Edit", "Modify", "Edits polylines"},
    {"OVERKILL", "-OVERKILL", "Overkill", "Modify", "Removes duplicate or overlapping lines, arcs and polylines"},
    {"REVERSE", "", "Reverse", "Modify", "Reverses the vertices of selected lines, polylines and splines"},
    {"DRAWORDER", "DR", "Draw Order", "Modify", "Changes the draw order of objects"},
    {"TEXTTOFRONT", "", "Text to Front", "Modify", "Brings text, dimensions and leaders in front of other objects"},
    {"HATCHTOBACK", "", "Hatch to Back", "Modify", "Sets the draw order of all hatches to be behind other objects"},
    {"MATCHPROP", "MA PAINTER", "Match Properties", "Modify", "Applies the properties of a selected object to other objects"},
    {"CHPROP", "", "Change Properties", "Modify", "Changes the properties of objects on the command line"},
    {"CHANGE", "-CH", "Change", "Modify", "Changes the properties and geometry of existing objects"},
    {"GROUP", "G -GROUP -G", "Group", "Modify", "Creates and manages saved sets of objects called groups"},
    {"UNGROUP", "", "Ungroup", "Modify", "Disassociates the objects of a group"},
    {"GROUPEDIT", "", "Group Edit", "Modify", "Adds objects to or removes objects from a group, or renames a group"},
    {"GROUPSELECT", "", "Group Selection", "Tools", "Turns group selection (PICKSTYLE) on or off, as Ctrl+Shift+A does"},
    {"DIMLINEAR", "DLI DIMLIN", "Linear Dimension", "Annotate", "Creates a horizontal or vertical linear dimension"},
    {"DIMALIGNED", "DAL DIMALI", "Aligned Dimension", "Annotate", "Creates a linear dimension aligned with the extension line origins"},
    {"DIMANGULAR", "DAN DIMANG", "Angular Dimension", "Annotate", "Creates an angular dimension"},
    {"DIMRADIUS", "DRA DIMRAD", "Radius Dimension", "Annotate", "Creates a radius dimension for a circle or an arc"},
    {"DIMDIAMETER", "DDI DIMDIA", "Diameter Dimension", "Annotate", "Creates a diameter dimension for a circle or an arc"},
    {"DIMORDINATE", "DOR DIMORD", "Ordinate Dimension", "Annotate", "Creates ordinate dimensions"},
    {"DIMARC", "DAR", "Arc Length Dimension", "Annotate", "Creates an arc length dimension"},
    {"DIMCONTINUE", "DCO DIMCONT", "Continue Dimension", "Annotate", "Creates a dimension that starts from an extension line of a previous dimension"},
    {"DIMBASELINE", "DBA DIMBASE", "Baseline Dimension", "Annotate", "Creates a linear, angular or ordinate dimension from the baseline of a previous dimension"},
    {"DIM", "", "Dimension", "Annotate", "Creates multiple dimensions and types of dimensions with a single command"},
    {"QLEADER", "LE -QLEADER", "Quick Leader", "Annotate", "Creates a leader and leader annotation"},
    {"LEADER", "LEAD", "Leader", "Annotate", "Creates a line that connects annotation to a feature"},
    {"MLEADER", "MLD", "Multileader", "Annotate", "Creates a multileader object"},
    {"TEXTEDIT", "DDEDIT ED", "Edit Text", "Annotate", "Edits a selected text, multiline text or dimension text"},
    {"DIMSTYLE", "D DST DDIM DIMSTY", "Dimension Style", "Annotate", "Creates and modifies dimension styles"},
    {"STYLE", "ST", "Text Style", "Annotate", "Creates, modifies and sets text styles"},
    {"-STYLE", "", "Text Style", "Annotate", "Creates, modifies and sets text styles on the command line"},
    {"-DIMSTYLE", "", "Dimension Style", "Annotate", "Saves, restores and lists dimension styles on the command line"},
    {"MLEADERSTYLE", "MLS", "Multileader Style", "Annotate", "Creates and modifies multileader styles"},
    {"DIST", "DI", "Distance", "Inquiry", "Measures the distance and angle between two points"},
    {"AREA", "AA", "Area", "Inquiry", "Calculates the area and perimeter of objects or of defined areas"},
    {"ID", "", "ID Point", "Inquiry", "Displays the coordinates of a location"},
    {"LIST", "LI LS", "List", "Inquiry", "Displays property data for selected objects"},
    {"MEASUREGEOM", "MEA", "Measure Geometry", "Inquiry", "Measures the distance, radius, angle and area of selected objects"},
    {"SELECT", "", "Select", "Tools", "Places selected objects in the Previous selection set"},
    {"QSELECT", "", "Quick Select", "Tools", "Creates a selection set based on filtering criteria"},
    {"FIND", "", "Find", "Tools", "Finds and replaces text in the drawing"},
    {"SELECTSIMILAR", "", "Select Similar", "Tools", "Adds similar objects to the selection set based on selected objects"},
    {"SELECTALL", "AI_SELALL", "Select All", "Tools", "Selects all objects not on locked or frozen layers"},
    {"LAYER", "LA LAYERS", "Layer", "Layers", "Manages layers and layer properties"},
    {"-LAYER", "-LA", "Layer", "Layers", "Manages layers and layer properties on the command line"},
    {"LAYISO", "", "Layer Isolate", "Layers", "Hides or locks all layers except those of the selected objects"},
    {"LAYUNISO", "", "Layer Unisolate", "Layers", "Restores all layers that were hidden or locked with LAYISO"},
    {"LAYOFF", "", "Layer Off", "Layers", "Turns off the layer of a selected object"},
    {"LAYON", "", "Layer On", "Layers", "Turns on all layers in the drawing"},
    {"LAYFRZ", "", "Layer Freeze", "Layers", "Freezes the layer of selected objects"},
    {"LAYTHW", "", "Layer Thaw", "Layers", "Thaws all layers in the drawing"},
    {"LAYLCK", "", "Layer Lock", "Layers", "Locks the layer of a selected object"},
    {"LAYULK", "", "Layer Unlock", "Layers", "Unlocks the layer of a selected object"},
    {"LAYMCUR", "", "Make Object's Layer Current", "Layers", "Makes the layer of a selected object the current layer"},
    {"LAYCUR", "", "Change to Current Layer", "Layers", "Changes the layer of selected objects to the current layer"},
    {"LINETYPE", "LT LTYPE DDLTYPE -LINETYPE -LT -LTYPE", "Linetype", "Layers", "Loads, sets and modifies linetypes"},
    {"LTSCALE", "LTS", "Linetype Scale", "Layers", "Sets the global linetype scale factor"},
    {"CELTSCALE", "", "Object Linetype Scale", "Layers", "Sets the linetype scale factor of newly created objects"},
    {"COLOR", "COL COLOUR DDCOLOR -COLOR", "Color", "Layers", "Sets the color for new objects"},
    {"LWEIGHT", "LW LINEWEIGHT -LWEIGHT", "Lineweight", "Layers", "Sets the current lineweight and the lineweight display options"},
    {"PURGE", "PU -PURGE -PU", "Purge", "Tools", "Removes unused items, such as block definitions and layers, from the drawing"},
    {"RENAME", "REN -RENAME -REN", "Rename", "Tools", "Changes the names of layers, styles, blocks and views"},
    {"UNITS", "UN DDUNITS", "Units", "Settings", "Controls coordinate and angle display formats and precision"},
    {"-UNITS", "-UN", "Units", "Settings", "Controls coordinate and angle display formats and precision on the command line"},
    {"PROPERTIES", "PR PROPS CH MO DDMODIFY", "Properties", "Tools", "Controls the properties of existing objects"},
    {"ZOOM", "Z", "Zoom", "View", "Increases or decreases the magnification of the view"},
    {"PAN", "P -PAN", "Pan", "View", "Moves the view without changing its magnification"},
    {"REGEN", "RE REGENALL REA", "Regen", "View", "Regenerates the entire drawing from the current viewport"},
    {"NEW", "", "New", "File", "Creates a new drawing"},
    {"OPEN", "", "Open", "File", "Opens an existing drawing file"},
    {"QSAVE", "", "Save", "File", "Saves the current drawing"},
    {"SAVE", "", "Save", "File", "Saves the drawing under the current file name or a specified name"},
    {"SAVEAS", "", "Save As", "File", "Saves a copy of the current drawing under a new file name"},
    {"CLOSE", "", "Close", "File", "Closes the current drawing"},
    {"EXPORT", "EXP EXPORTPDF", "Export", "File", "Saves the objects in a drawing to a different file format"},
    {"PLOT", "PRINT -PLOT", "Plot", "File", "Plots a drawing to a plotter, printer or file"},
    {"QUIT", "EXIT", "Quit", "File", "Exits the program"},
    {"OSNAP", "OS DDOSNAP", "Object Snap", "Settings", "Sets running object snap modes"},
    {"-OSNAP", "-OS", "Object Snap", "Settings", "Sets running object snap modes on the command line"},
    {"ORTHO", "", "Ortho", "Settings", "Constrains cursor movement to the horizontal or vertical direction"},
    {"SNAP", "SN", "Snap", "Settings", "Restricts cursor movement to specified intervals"},
    {"GRID", "", "Grid", "Settings", "Displays a grid pattern in the current viewport"},
    {"DSETTINGS", "DS SE DDRMODES", "Drafting Settings", "Settings", "Sets grid and snap, polar and object snap tracking, object snap modes"},
    {"SETVAR", "SET", "Set Variable", "Settings", "Lists or changes the values of system variables"},
    {"OPTIONS", "OP", "Options", "Settings", "Customizes the program settings"},
    {"OBJECTSCALE", "-OBJECTSCALE", "Object Scale", "Annotate", "Adds or deletes supported scales for annotative objects"},
    {"AIOBJECTSCALEADD", "", "Add Current Scale", "Annotate", "Adds the current annotation scale to selected annotative objects"},
    {"AIOBJECTSCALEREMOVE", "", "Delete Current Scale", "Annotate", "Removes the current annotation scale from selected annotative objects"},
    {"ANNORESET", "", "Annotative Reset", "Annotate", "Resets the location of all scale representations of annotative objects to the current one"},
    {"ANNOUPDATE", "", "Annotative Update", "Annotate", "Updates annotative objects to match their styles"},
    {"SCALELISTEDIT", "-SCALELISTEDIT", "Edit Scale List", "Annotate", "Controls the list of scales available for layout viewports, page layouts and plotting"},
    {"U", "", "Undo", "Tools", "Reverses the most recent operation"},
    {"UNDO", "", "Undo", "Tools", "Reverses the effect of commands"},
    {"REDO", "", "Redo", "Tools", "Reverses the effects of the previous UNDO or U command"},
    {"MREDO", "", "Multiple Redo", "Tools", "Reverses the effects of several previous UNDO or U commands"},
    {"ABOUT", "", "About", "Tools", "Displays information about the program"},
    {"HELP", "?", "Help", "Tools", "Displays Help"},
};
// clang-format on

rt::List<rt::Str> aliasList(std::string_view words) {
    int64_t count = 0;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] != ' ' && (i == 0 || words[i - 1] == ' ')) ++count;
    // Created at its final size: building the catalog never grows a list.
    rt::List<rt::Str> out = rt::List<rt::Str>::withCapacity(count);
    size_t start = 0;
    while (start < words.size()) {
        size_t end = words.find(' ', start);
        if (end == std::string_view::npos) end = words.size();
        if (end > start) out.push(rt::Str(words.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

template <size_t N> rt::List<CatalogEntry> rowList(const CatalogRow (&rows)[N]) {
    rt::List<CatalogEntry> out = rt::List<CatalogEntry>::withCapacity(static_cast<int64_t>(N));
    for (const CatalogRow& r : rows)
        out.push(CatalogEntry{rt::Str(r.name), aliasList(r.aliases), rt::Str(r.title), rt::Str(r.category),
                              rt::Str(r.description)});
    return out;
}

// The sub-catalogs belong to the modules of their commands (civil design, features, layouts,
// references, drawing tools, annotation, regions, plan and palettes). Until those modules publish
// their own tables, their rows are kept here under the constants' own names.
rt::List<CatalogEntry> buildCxCatalog() { return rowList(kCxRows); }
rt::List<CatalogEntry> buildCvDesignCatalog() { return rowList(kCvDesignRows); }
rt::List<CatalogEntry> buildCvSiteCatalog() { return rowList(kCvSiteRows); }
rt::List<CatalogEntry> buildProCatalog() { return rowList(kProRows); }
rt::List<CatalogEntry> buildLoCatalog() { return rowList(kLoRows); }
rt::List<CatalogEntry> buildRfCatalog() { return rowList(kRfRows); }
rt::List<CatalogEntry> buildDrCatalog() { return rowList(kDrRows); }
rt::List<CatalogEntry> buildAnCatalog() { return rowList(kAnRows); }
rt::List<CatalogEntry> buildR8Catalog() { return rowList(kR8Rows); }
rt::List<CatalogEntry> buildR9Catalog() { return rowList(kR9Rows); }

constinit rt::ModuleConst<rt::List<CatalogEntry>> cCxCatalog{"cmd.cCxCatalog", &buildCxCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cCvDesignCatalog{"cmd.cCvDesignCatalog", &buildCvDesignCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cCvSiteCatalog{"cmd.cCvSiteCatalog", &buildCvSiteCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cProCatalog{"cmd.cProCatalog", &buildProCatalog};

rt::List<CatalogEntry> buildCvCatalog() {
    return cCxCatalog() + cCvDesignCatalog() + cCvSiteCatalog() + cProCatalog();
}

constinit rt::ModuleConst<rt::List<CatalogEntry>> cCvCatalog{"cmd.cCvCatalog", &buildCvCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cLoCatalog{"cmd.cLoCatalog", &buildLoCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cRfCatalog{"cmd.cRfCatalog", &buildRfCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cDrCatalog{"cmd.cDrCatalog", &buildDrCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cAnCatalog{"cmd.cAnCatalog", &buildAnCatalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cR8Catalog{"cmd.cR8Catalog", &buildR8Catalog};
constinit rt::ModuleConst<rt::List<CatalogEntry>> cR9Catalog{"cmd.cR9Catalog", &buildR9Catalog};

} // namespace

rt::List<CatalogEntry> buildCCatalog() {
    rt::List<CatalogEntry> joined = cCvCatalog() + cLoCatalog() + cRfCatalog() + cDrCatalog() + cAnCatalog() +
                                    cR8Catalog() + cR9Catalog();
    return joined + rowList(kOwnRows);
}

} // namespace zed::cmd
