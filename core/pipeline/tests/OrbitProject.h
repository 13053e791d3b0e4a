/*
 * Supplies the two text files from which a minimal Xcode project can be written to disk: the
 * project description and the property list of its app. The functions take nothing, touch no file
 * and share no state, so a caller writes their bytes to the paths that the project expects. The
 * two texts depend on each other: the target's INFOPLIST_FILE setting names Orbit/Info.plist, and
 * the placeholders in that list are the names of settings in the target's configuration. A setting
 * renamed in one text has to be renamed in the other.
 */
#pragma once

// A small macOS app, "Orbit", as Xcode writes it: a project of one target whose Info.plist is a file of the
// project. The end-to-end releases of the tests and the pipeline benchmark build it on the stand-in tools.

#include <QByteArray>

// Orbit.xcodeproj/project.pbxproj.
inline QByteArray orbitProjectFile()
{
    // The text begins right after the opening parenthesis so that the UTF8 marker is the first
    // line of the file. Objects refer to each other by id: the root object A5...01 lists the
    // target A4...01, whose product is A1...01 and whose configuration list A6...02 leads to the
    // settings in A7...02. An id has to change everywhere it is mentioned at once. Both
    // configuration lists hold only Release, so a build of another configuration finds no settings
    // here. A quote straight after a closing parenthesis would end the raw string early.
    return R"(// !$*UTF8*$!
{
	archiveVersion = 1;
	classes = {
	};
	objectVersion = 60;
	objects = {

/* Begin PBXFileReference section */
		A10000000000000000000001 /* Orbit.app */ = {isa = PBXFileReference; explicitFileType = wrapper.application; includeInIndex = 0; path = Orbit.app; sourceTree = BUILT_PRODUCTS_DIR; };
		A10000000000000000000002 /* OrbitApp.swift */ = {isa = PBXFileReference; lastKnownFileType = sourcecode.swift; path = OrbitApp.swift; sourceTree = "<group>"; };
/* End PBXFileReference section */

/* Begin PBXFrameworksBuildPhase section */
		A20000000000000000000001 /* Frameworks */ = {
			isa = PBXFrameworksBuildPhase;
			buildActionMask = 2147483647;
			files = (
			);
			runOnlyForDeploymentPostprocessing = 0;
		};
/* End PBXFrameworksBuildPhase section */

/* Begin PBXGroup section */
		A30000000000000000000001 = {
			isa = PBXGroup;
			children = (
				A10000000000000000000002 /* OrbitApp.swift */,
				A30000000000000000000002 /* Products */,
			);
			sourceTree = "<group>";
		};
		A30000000000000000000002 /* Products */ = {
			isa = PBXGroup;
			children = (
				A10000000000000000000001 /* Orbit.app */,
			);
			name = Products;
			sourceTree = "<group>";
		};
/* End PBXGroup section */

/* Begin PBXNativeTarget section */
		A40000000000000000000001 /* Orbit */ = {
			isa = PBXNativeTarget;
			buildConfigurationList = A60000000000000000000002 /* Build configuration list for PBXNativeTarget "Orbit" */;
			buildPhases = (
				A20000000000000000000001 /* Frameworks */,
			);
			buildRules = (
			);
			dependencies = (
			);
			name = Orbit;
			productName = Orbit;
			productReference = A10000000000000000000001 /* Orbit.app */;
			productType = "com.apple.product-type.application";
		};
/* End PBXNativeTarget section */

/* Begin PBXProject section */
		A50000000000000000000001 /* Project object */ = {
			isa = PBXProject;
			attributes = {
				LastUpgradeCheck = 1530;
			};
			buildConfigurationList = A60000000000000000000001 /* Build configuration list for PBXProject "Orbit" */;
			compatibilityVersion = "Xcode 15.0";
			developmentRegion = en;
			hasScannedForEncodings = 0;
			knownRegions = (
				en,
			);
			mainGroup = A30000000000000000000001;
			productRefGroup = A30000000000000000000002 /* Products */;
			projectDirPath = "";
			projectRoot = "";
			targets = (
				A40000000000000000000001 /* Orbit */,
			);
		};
/* End PBXProject section */

/* Begin XCBuildConfiguration section */
		A70000000000000000000001 /* Release */ = {
			isa = XCBuildConfiguration;
			buildSettings = {
				SDKROOT = macosx;
			};
			name = Release;
		};
		A70000000000000000000002 /* Release */ = {
			isa = XCBuildConfiguration;
			buildSettings = {
				CURRENT_PROJECT_VERSION = 1;
				INFOPLIST_FILE = "Orbit/Info.plist";
				MACOSX_DEPLOYMENT_TARGET = 14.0;
				MARKETING_VERSION = 1.0.0;
				PRODUCT_BUNDLE_IDENTIFIER = com.example.orbit;
				PRODUCT_NAME = Orbit;
			};
			name = Release;
		};
/* End XCBuildConfiguration section */

/* Begin XCConfigurationList section */
		A60000000000000000000001 /* Build configuration list for PBXProject "Orbit" */ = {
			isa = XCConfigurationList;
			buildConfigurations = (
				A70000000000000000000001 /* Release */,
			);
			defaultConfigurationIsVisible = 0;
			defaultConfigurationName = Release;
		};
		A60000000000000000000002 /* Build configuration list for PBXNativeTarget "Orbit" */ = {
			isa = XCConfigurationList;
			buildConfigurations = (
				A70000000000000000000002 /* Release */,
			);
			defaultConfigurationIsVisible = 0;
			defaultConfigurationName = Release;
		};
/* End XCConfigurationList section */
	};
	rootObject = A50000000000000000000001 /* Project object */;
}
)";
}

// Orbit/Info.plist, which takes the version, build and names from the build settings.
inline QByteArray orbitInfoPlistFile()
{
    // An XML declaration is valid only at the very start of a document, so no line break may come
    // before it. With the settings of the project above, the placeholders give version 1.0.0,
    // build 1, minimum system 14.0 and the identifier com.example.orbit. A new version therefore
    // belongs in the build settings; a literal written here would no longer follow them. The
    // display name is a literal already, so changing PRODUCT_NAME alters CFBundleName but not
    // CFBundleDisplayName.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleDisplayName</key>
	<string>Orbit</string>
	<key>CFBundleIdentifier</key>
	<string>$(PRODUCT_BUNDLE_IDENTIFIER)</string>
	<key>CFBundleName</key>
	<string>$(PRODUCT_NAME)</string>
	<key>CFBundlePackageType</key>
	<string>APPL</string>
	<key>CFBundleShortVersionString</key>
	<string>$(MARKETING_VERSION)</string>
	<key>CFBundleVersion</key>
	<string>$(CURRENT_PROJECT_VERSION)</string>
	<key>LSMinimumSystemVersion</key>
	<string>$(MACOSX_DEPLOYMENT_TARGET)</string>
</dict>
</plist>
)";
}
